#pragma once

// Saving a workbook as a 97-2003 binary workbook: BIFF8 records in the
// "Workbook" stream of a compound file. The format holds 65,536 rows and 256
// columns per sheet; a workbook with cells beyond them is refused with the
// reason rather than cut short.

#include "office/engine/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace office::engine {

class Workbook;

inline constexpr uint32_t kXlsMaxRows = 65'536;
inline constexpr uint32_t kXlsMaxColumns = 256;

// The "Workbook" stream's bytes.
Result<std::vector<uint8_t>> BuildXlsWorkbookStream(const Workbook& book);

// Writes the workbook to path, atomically (see AtomicFile).
Status WriteXlsFile(const Workbook& book, const std::string& path);

// The stored width of a column of `width` characters in 1/256 characters:
// the width plus a cell's padding of 5 pixels, at 7 pixels a character.
uint16_t StoredColumnWidth(double width);

} // namespace office::engine
