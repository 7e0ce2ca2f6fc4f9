#pragma once

// Comma-separated values as spreadsheet programs write them: fields in double quotes
// may hold separators, line breaks and doubled quotes. A file whose first line holds
// no comma but tabs or semicolons is separated by those instead.

#include "readers/CellTable.h"

#include <string_view>

namespace app {

// The text is already decoded (UTF-8); CR LF and LF both end a record. `tabFirst`: a text
// with a tab is separated by tabs even when it holds commas (cells copied from a
// spreadsheet, where a comma is part of a cell).
readers::CellTable ParseCsv(std::string_view text, bool tabFirst = false);

} // namespace app
