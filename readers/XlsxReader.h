#pragma once

// Reads the first sheet of an .xlsx workbook: the zip container through libzip, its
// XML parts through Qt's stream reader. The first sheet is the first one the workbook
// lists, found through the workbook's relationships. Shared strings, inline strings,
// formula results and numbers (NumberCellText) become cell texts; error cells stay empty.

#include "readers/CellTable.h"

#include <string>

namespace readers {

// A zip part larger than this, unpacked, is refused rather than held in memory.
constexpr long long kMaxXlsxPartBytes = 256ll << 20;

// The path as the file system takes it. The error is a short reason in Chinese (UTF-8).
TableResult ReadXlsxFile(const std::string& path);

} // namespace readers
