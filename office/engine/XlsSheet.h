#pragma once

// The sheet substream of the 97-2003 binary workbook: calculation and print
// settings, column widths, the dimensions, the rows in blocks of 32 (the
// block's ROW records, then its cells), and the window settings.

#include "office/engine/BiffStream.h"
#include "office/engine/XlsStyles.h"

#include <cstdint>
#include <vector>

namespace office::engine {

class Worksheet;

// stringIndex maps the workbook's text numbers to their place in the shared string table.
void WriteXlsSheet(BiffStream& out, const Worksheet& sheet, bool active, const XlsStyles& styles,
                   const std::vector<uint32_t>& stringIndex);

} // namespace office::engine
