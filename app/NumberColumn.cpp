#include "NumberColumn.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace app {
namespace {

constexpr std::array<std::string_view, 4> kChineseTitles = {"单号", "运单号", "快递单号", "物流单号"};
constexpr std::string_view kEnglishTitle = "tracking number";

bool IsNumberTitle(std::string_view cell) {
    cell = TrimBlanks(cell);
    if (std::find(kChineseTitles.begin(), kChineseTitles.end(), cell) != kChineseTitles.end())
        return true;
    return std::equal(cell.begin(), cell.end(), kEnglishTitle.begin(), kEnglishTitle.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string_view CellAt(const readers::CellRow& row, size_t column) {
    return column < row.size() ? TrimBlanks(row[column]) : std::string_view();
}

size_t ColumnCount(const readers::CellTable& table) {
    size_t columns = 0;
    for (const readers::CellRow& row : table.rows)
        columns = std::max(columns, row.size());
    return columns;
}

// More than half of the column's cells that hold something look like tracking numbers;
// a title above them does not count.
bool MostlyNumbers(const readers::CellTable& table, size_t column, size_t titleRow) {
    size_t filled = 0, numbers = 0;
    for (size_t r = titleRow; r < table.rows.size(); ++r) {
        std::string_view cell = CellAt(table.rows[r], column);
        if (r == titleRow && !LooksLikeTrackingNumber(cell))
            continue;
        filled += !cell.empty();
        numbers += LooksLikeTrackingNumber(cell);
    }
    return numbers > 0 && numbers * 2 > filled;
}

struct Choice {
    size_t column;
    bool titled;
};

std::optional<Choice> ChooseColumn(const readers::CellTable& table, size_t titleRow) {
    const size_t columns = ColumnCount(table);
    const readers::CellRow& titles = table.rows[titleRow];
    for (size_t c = 0; c < titles.size(); ++c)
        if (IsNumberTitle(titles[c]))
            return Choice{c, true};
    for (size_t c = 0; c < columns; ++c)
        if (MostlyNumbers(table, c, titleRow))
            return Choice{c, false};
    for (size_t c = 0; c < columns; ++c)
        for (const readers::CellRow& row : table.rows)
            if (!CellAt(row, c).empty())
                return Choice{c, false};
    return std::nullopt;
}

} // namespace

bool LooksLikeTrackingNumber(std::string_view text) {
    return text.size() >= 8 && text.size() <= 40 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> NumberColumnCells(const readers::CellTable& table) {
    auto titleRow = std::find_if(table.rows.begin(), table.rows.end(), [](const readers::CellRow& row) {
        return std::any_of(row.begin(), row.end(), [](const std::string& cell) { return !TrimBlanks(cell).empty(); });
    });
    if (titleRow == table.rows.end())
        return {};
    auto choice = ChooseColumn(table, static_cast<size_t>(titleRow - table.rows.begin()));
    if (!choice)
        return {};
    // A column found by its cells still has a title when its top cell holds no digit.
    auto first = titleRow;
    std::string_view top = CellAt(*titleRow, choice->column);
    if (choice->titled || std::none_of(top.begin(), top.end(), [](char c) { return c >= '0' && c <= '9'; }))
        ++first;
    std::vector<std::string> numbers;
    for (auto row = first; row != table.rows.end(); ++row)
        if (std::string_view cell = CellAt(*row, choice->column); !cell.empty())
            numbers.emplace_back(cell);
    return numbers;
}

} // namespace app
