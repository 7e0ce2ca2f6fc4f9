#pragma once

// The shared string table of the 97-2003 binary workbook: the SST record, the
// CONTINUE records that carry it past 8224 bytes, and the EXTSST index.
//
// A string's header (character count and flags) never splits; its characters
// may, and the CONTINUE record that takes the rest of them starts with a fresh
// flags byte. A surrogate pair stays in one record.

#include "office/engine/BiffStream.h"
#include "office/engine/StringTable.h"

#include <cstdint>
#include <vector>

namespace office::engine {

// Writes the texts `order` (numbers into `strings`) as the table; `references`
// counts the cells that refer to them.
void WriteSharedStrings(BiffStream& out, const StringTable& strings, const std::vector<uint32_t>& order,
                        uint32_t references);

} // namespace office::engine
