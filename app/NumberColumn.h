#pragma once

// Which cells of a sheet are the tracking numbers. The column whose title is one of
// 单号, 运单号, 快递单号, 物流单号 or "tracking number" (any case) wins; else the first
// column whose cells mostly look like tracking numbers; else the first column that
// holds anything. The title row is the first row that holds anything.

#include "readers/CellTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Letters and digits only, 8 to 40 of them (ASCII; the same bytes in UTF-8 and GBK).
bool LooksLikeTrackingNumber(std::string_view text);
// Without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

// The numbers of the table, top to bottom, trimmed; empty cells and the title are left out.
// A cell of the column too long to be kept refuses them all: nothing, and `refusal` (UTF-8)
// names its row.
std::vector<std::string> NumberColumnCells(const readers::CellTable& table, std::string* refusal = nullptr);

} // namespace app
