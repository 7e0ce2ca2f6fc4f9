#pragma once

// Reads the first sheet of an .xls workbook (BIFF in a compound file) through libfreexl.
// Texts come as UTF-8 whatever code page the file was written in; numbers become
// NumberCellText; dates and times their ISO text.

#include "readers/CellTable.h"

#include <string>

namespace readers {

// The path as the file system takes it. The error is a short reason in Chinese (UTF-8).
TableResult ReadXlsFile(const std::string& path);

} // namespace readers
