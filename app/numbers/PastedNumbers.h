#pragma once

// Numbers pasted from the clipboard: one per line, or cells copied from a spreadsheet
// (tab-separated), read by the one rule of table-shaped input (NumberColumn): a title row
// naming the number column picks it and is left out, else the column that mostly holds
// tracking numbers. Spaces and tabs around a number are dropped, and empty cells are left out.

#include "NumberFile.h"

#include <string_view>

namespace app {

// The clipboard's text is GBK; the numbers come out as GBK lines.
NumberLines PastedNumbers(std::string_view textGbk);

} // namespace app
