/*
 * Finds the tracking-number column of a parsed sheet and returns its trimmed cells.
 * NumberColumnCells takes the first row holding anything as the title row, gets a column from
 * ChooseColumn and gathers the cells below it, dropping the top cell when it is a title.
 * ChooseColumn tries a known title in that row, then the tallies from CountColumns, then the
 * leftmost filled column.
 */
#include "NumberColumn.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>

namespace app {
namespace {

constexpr std::array<std::string_view, 4> kChineseTitles = {"单号", "运单号", "快递单号", "物流单号"};
constexpr std::string_view kEnglishTitle = "tracking number";

// Trims, then needs the whole cell to match, so "tracking number 1" is no title; only the cell
// side is lowered, which works because the stored English title is already lower case.
bool IsNumberTitle(std::string_view cell) {
    cell = TrimBlanks(cell);
    if (std::find(kChineseTitles.begin(), kChineseTitles.end(), cell) != kChineseTitles.end())
        return true;
    return std::equal(cell.begin(), cell.end(), kEnglishTitle.begin(), kEnglishTitle.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string_view CellAt(const readers::CellTable& table, size_t row, size_t column) {
    return TrimBlanks(table.at(row, column));
}

// Per column, below the title row: the cells that hold something and those that look like
// tracking numbers (a title above them does not count). One pass over the cells, so a
// sheet that spans many columns costs no more than the cells it holds.
struct ColumnCounts {
    size_t filled = 0;
    size_t numbers = 0;
};

// The title row counts only through cells that look like numbers, so a sheet without titles whose
// first row is data is tallied in full; a not-kept cell counts as filled even when its text is
// empty.
std::map<size_t, ColumnCounts> CountColumns(const readers::CellTable& table, size_t titleRow) {
    std::map<size_t, ColumnCounts> counts;
    for (size_t r = titleRow; r < table.rowCount(); ++r)
        for (const readers::Cell& cell : table.row(r)) {
            const bool notKept = cell.length == readers::Cell::kNotKept;
            std::string_view text = TrimBlanks(table.text(cell));
            const bool number = LooksLikeTrackingNumber(text);
            if (r == titleRow && !number)
                continue;
            if (!text.empty() || notKept) {
                counts[cell.column].filled += 1;
                counts[cell.column].numbers += number;
            }
        }
    return counts;
}

struct Choice {
    size_t column;
    bool titled;
};

std::optional<Choice> ChooseColumn(const readers::CellTable& table, size_t titleRow) {
    for (const readers::Cell& cell : table.row(titleRow))
        if (IsNumberTitle(table.text(cell)))
            return Choice{cell.column, true};
    const std::map<size_t, ColumnCounts> counts = CountColumns(table, titleRow);
    // Ascending column order makes the leftmost strict majority win: 3 number cells of 5 filled
    // gives 6 > 5 and is chosen, while 2 of 4 gives 4 > 4 and is not.
    for (const auto& [column, count] : counts)
        if (count.numbers > 0 && count.numbers * 2 > count.filled)
            return Choice{column, false};
    // Else the first column that holds anything, the title row included.
    std::optional<size_t> first;
    for (size_t r = titleRow; r < table.rowCount(); ++r)
        for (const readers::Cell& cell : table.row(r))
            if (!TrimBlanks(table.text(cell)).empty() || cell.length == readers::Cell::kNotKept)
                first = std::min(first.value_or(cell.column), static_cast<size_t>(cell.column));
    if (first)
        return Choice{*first, false};
    return std::nullopt;
}

bool HoldsSomething(const readers::CellTable& table, size_t row) {
    for (const readers::Cell& cell : table.row(row))
        if (cell.length == readers::Cell::kNotKept || !TrimBlanks(table.text(cell)).empty())
            return true;
    return false;
}

} // namespace

// Example: "SF1234567890" passes, "1234-5678" fails on the dash and "1234567" fails on its length
// of 7.
bool LooksLikeTrackingNumber(std::string_view text) {
    return text.size() >= 8 && text.size() <= 40 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Carriage returns are trimmed as well, so a CRLF line keeps no stray CR; an all-blank text gives
// an empty view.
std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> NumberColumnCells(const readers::CellTable& table, std::string* refusal) {
    size_t titleRow = 0;
    while (titleRow < table.rowCount() && !HoldsSomething(table, titleRow))
        ++titleRow;
    if (titleRow == table.rowCount())
        return {};
    auto choice = ChooseColumn(table, titleRow);
    if (!choice)
        return {};
    // A column found by its cells still has a title when its top cell holds no digit.
    size_t first = titleRow;
    std::string_view top = CellAt(table, titleRow, choice->column);
    // A titled column always loses its top cell; an untitled one loses it only when that cell
    // holds no digit, so a top cell "No." is dropped while "SF12345678" stays as the first number.
    if (choice->titled || std::none_of(top.begin(), top.end(), [](char c) { return c >= '0' && c <= '9'; }))
        ++first;
    std::vector<std::string> numbers;
    for (size_t row = first; row < table.rowCount(); ++row) {
        const readers::Cell* cell = table.find(row, choice->column);
        if (!cell)
            continue;
        // One over-long cell refuses the whole column rather than passing a cut number; the
        // refusal counts rows from 1.
        if (cell->length == readers::Cell::kNotKept) {
            if (refusal)
                *refusal = "第 " + std::to_string(row + 1) + " 行的单号超过 " +
                           std::to_string(readers::kMaxKeptCellBytes) + " 字节，不是单号";
            return {};
        }
        if (std::string_view text = TrimBlanks(table.text(*cell)); !text.empty())
            numbers.emplace_back(text);
    }
    return numbers;
}

} // namespace app
