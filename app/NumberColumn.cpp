#include "NumberColumn.h"

#include "CsvTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace app {
namespace {

// Number column titles with case, spaces and punctuation left out (see Normalised).
constexpr std::array<std::string_view, 24> kTitles = {
    "单号",       "运单号",         "运单编号",      "运单号码",     "快递单号", "快递单号码",
    "快递运单号", "物流单号",       "物流单号码",    "物流运单号",   "邮件号",   "邮件号码",
    "面单号",     "trackingnumber", "trackingno",    "trackingcode", "tracking", "trackingid",
    "waybill",    "waybillno",      "waybillnumber", "awb",          "awbno",    "awbnumber",
};

// A cell without ASCII case, blanks and punctuation, and without the full-width colon,
// brackets and number sign that Chinese titles carry ("快递单号：", "Tracking No.").
std::string Normalised(std::string_view cell) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        auto c = static_cast<unsigned char>(cell[i]);
        if (c < 0x80) {
            if (std::isalnum(c))
                out += static_cast<char>(std::tolower(c));
            continue;
        }
        static constexpr std::string_view kFullWidth[] = {"：", "（", "）", "＃", "　"};
        auto skip = std::find_if(std::begin(kFullWidth), std::end(kFullWidth),
                                 [&](std::string_view mark) { return cell.substr(i).starts_with(mark); });
        if (skip != std::end(kFullWidth)) {
            i += skip->size() - 1;
            continue;
        }
        out += cell[i];
    }
    return out;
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

// A mainland mobile number: 11 digits, 1 then 3 to 9. Sheets of parcels often list the
// addressee's phone beside the tracking number, and no courier's numbers look like that.
bool LooksLikeMobileNumber(std::string_view text) {
    return text.size() == 11 && text[0] == '1' && text[1] >= '3' && text[1] <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool CountsAsTrackingNumber(std::string_view cell) {
    return LooksLikeTrackingNumber(cell) && !LooksLikeMobileNumber(cell);
}

// How many of the column's cells look like tracking numbers, when they are more than half
// of the cells that hold something (a title above them does not count); else 0.
size_t TrackingNumbersIn(const readers::CellTable& table, size_t column, size_t titleRow) {
    size_t filled = 0, numbers = 0;
    for (size_t r = titleRow; r < table.rows.size(); ++r) {
        std::string_view cell = CellAt(table.rows[r], column);
        if (r == titleRow && !CountsAsTrackingNumber(cell))
            continue;
        filled += !cell.empty();
        numbers += CountsAsTrackingNumber(cell);
    }
    return numbers * 2 > filled ? numbers : 0;
}

struct Choice {
    size_t column;
    bool titled;
};

std::optional<Choice> ChooseColumn(const readers::CellTable& table, size_t titleRow) {
    const size_t columns = ColumnCount(table);
    const readers::CellRow& titles = table.rows[titleRow];
    for (size_t c = 0; c < titles.size(); ++c)
        if (IsNumberColumnTitle(titles[c]))
            return Choice{c, true};
    std::optional<Choice> best;
    size_t most = 0;
    for (size_t c = 0; c < columns; ++c)
        if (size_t numbers = TrackingNumbersIn(table, c, titleRow); numbers > most) {
            most = numbers;
            best = Choice{c, false};
        }
    if (best)
        return best;
    for (size_t c = 0; c < columns; ++c)
        for (const readers::CellRow& row : table.rows)
            if (!CellAt(row, c).empty())
                return Choice{c, false};
    return std::nullopt;
}

std::string_view FirstFilledLine(std::string_view text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!TrimBlanks(line).empty())
            return line;
        start = end + 1;
    }
    return {};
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

bool IsNumberColumnTitle(std::string_view cellUtf8) {
    std::string name = Normalised(cellUtf8);
    return std::find(kTitles.begin(), kTitles.end(), name) != kTitles.end();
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

NumberLines NumbersOfTable(const readers::CellTable& table) {
    NumberLines lines;
    std::vector<std::string> cells = NumberColumnCells(table);
    lines.lines.reserve(cells.size());
    for (const std::string& cell : cells) {
        lines.lines.push_back(NumberLineFromUtf8(cell));
        lines.inexactCount += lines.lines.back().exact ? 0 : 1;
    }
    return lines;
}

NumberLines NumbersOfTableText(std::string_view utf8, TableText kind) {
    return NumbersOfTable(ParseCsv(utf8, kind == TableText::Copied));
}

bool LooksTableShaped(std::string_view utf8) {
    std::string_view line = FirstFilledLine(utf8);
    return line.find_first_of("\t,") != std::string_view::npos || IsNumberColumnTitle(line);
}

} // namespace app
