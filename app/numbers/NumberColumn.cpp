#include "NumberColumn.h"

#include "CsvTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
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

// A mainland mobile number: 11 digits, 1 then 3 to 9. Sheets of parcels often list the
// addressee's phone beside the tracking number, and no courier's numbers look like that.
bool LooksLikeMobileNumber(std::string_view text) {
    return text.size() == 11 && text[0] == '1' && text[1] >= '3' && text[1] <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool CountsAsTrackingNumber(std::string_view cell) {
    return LooksLikeTrackingNumber(cell) && !LooksLikeMobileNumber(cell);
}

std::map<size_t, ColumnCounts> CountColumns(const readers::CellTable& table, size_t titleRow) {
    std::map<size_t, ColumnCounts> counts;
    for (size_t r = titleRow; r < table.rowCount(); ++r)
        for (const readers::Cell& cell : table.row(r)) {
            const bool notKept = cell.length == readers::Cell::kNotKept;
            std::string_view text = TrimBlanks(table.text(cell));
            const bool number = CountsAsTrackingNumber(text);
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
        if (IsNumberColumnTitle(table.text(cell)))
            return Choice{cell.column, true};
    // The column that holds the most tracking numbers, when they are most of its cells.
    std::optional<Choice> best;
    size_t most = 0;
    for (const auto& [column, count] : CountColumns(table, titleRow))
        if (count.numbers > most && count.numbers * 2 > count.filled) {
            most = count.numbers;
            best = Choice{column, false};
        }
    if (best)
        return best;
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

rt::Result<std::vector<std::string>> NumberColumnCells(const readers::CellTable& table) {
    size_t titleRow = 0;
    while (titleRow < table.rowCount() && !HoldsSomething(table, titleRow))
        ++titleRow;
    if (titleRow == table.rowCount())
        return std::vector<std::string>();
    auto choice = ChooseColumn(table, titleRow);
    if (!choice)
        return std::vector<std::string>();
    // A column found by its cells still has a title when its top cell holds no digit.
    size_t first = titleRow;
    std::string_view top = CellAt(table, titleRow, choice->column);
    if (choice->titled || std::none_of(top.begin(), top.end(), [](char c) { return c >= '0' && c <= '9'; }))
        ++first;
    std::vector<std::string> numbers;
    for (size_t row = first; row < table.rowCount(); ++row) {
        const readers::Cell* cell = table.find(row, choice->column);
        if (!cell)
            continue;
        if (cell->length == readers::Cell::kNotKept)
            return rt::Status::Error("第 " + std::to_string(row + 1) + " 行的单号超过 " +
                                     std::to_string(readers::kMaxKeptCellBytes) + " 字节，不是单号");
        if (std::string_view text = TrimBlanks(table.text(*cell)); !text.empty())
            numbers.emplace_back(text);
    }
    return numbers;
}

rt::Result<NumberLines> NumbersOfTable(const readers::CellTable& table) {
    auto cells = NumberColumnCells(table);
    if (!cells)
        return cells.status();
    NumberLines lines;
    lines.lines.reserve(cells->size());
    for (const std::string& cell : *cells) {
        lines.lines.push_back(NumberLineFromUtf8(cell));
        lines.inexactCount += lines.lines.back().exact ? 0 : 1;
    }
    return lines;
}

rt::Result<NumberLines> NumbersOfTableText(std::string_view utf8, TableText kind) {
    return NumbersOfTable(ParseCsv(utf8, kind == TableText::Copied));
}

bool LooksTableShaped(std::string_view utf8) {
    std::string_view line = FirstFilledLine(utf8);
    return line.find_first_of("\t,") != std::string_view::npos || IsNumberColumnTitle(line);
}

} // namespace app
