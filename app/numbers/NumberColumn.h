#pragma once

// The one rule for every table-shaped input — pasted cells, .csv, .xlsx and .xls sheets,
// tab- or comma-separated text on standard input: which cells are the tracking numbers.
//
// The title row is the first row that holds anything. A title that names a number column
// (单号, 运单号, 快递单号, 物流单号, 邮件号, "tracking number", "waybill" …, see
// IsNumberColumnTitle) picks that column, and the title is not a number. Otherwise the
// column that mostly holds tracking numbers wins (the one with the most of them; a mobile
// phone number does not count as one), and its top cell is a title when it holds no digit;
// else the first column that holds anything.

#include "NumberFile.h"

#include "readers/CellTable.h"
#include "runtime/files/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Letters and digits only, 8 to 40 of them (ASCII; the same bytes in UTF-8 and GBK).
bool LooksLikeTrackingNumber(std::string_view text);
// Without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);
// Whether a cell (UTF-8) is the title of a number column: ignoring case, spaces and
// punctuation, one of the names courier and shop spreadsheets give it.
bool IsNumberColumnTitle(std::string_view cellUtf8);

// The numbers of the table, top to bottom, trimmed; empty cells and the title are left out.
// A cell of the column too long to be kept refuses them all, with a reason naming its row.
rt::Result<std::vector<std::string>> NumberColumnCells(const readers::CellTable& table);
// The same numbers as lines (GBK), each exact only when GBK carries it as it is.
rt::Result<NumberLines> NumbersOfTable(const readers::CellTable& table);

// How the cells of a table-shaped text are separated: a .csv file by commas unless its
// first line holds none (then tabs, then semicolons); pasted and piped text by tabs when
// it holds one (cells copied from a spreadsheet), else the same as a .csv.
enum class TableText { CsvFile, Copied };
// The numbers of a table-shaped text (UTF-8) by the rule above.
rt::Result<NumberLines> NumbersOfTableText(std::string_view utf8, TableText kind);
// Whether piped text is a table rather than one number per line: its first line that holds
// anything has a tab or a comma, or names a number column.
bool LooksTableShaped(std::string_view utf8);

} // namespace app
