/*
 * Carries out cell operations on a rectangle of one worksheet. Each operation first checks its
 * input and whether the workbook is open. Operations that write cells then visit them row by row
 * through forEachCell, which takes each cell from the sheet's cell store and stops at the first
 * visit that fails. Texts pass through CellText, which repairs the UTF-8 and enforces the length
 * limit, and a text is interned once per call so that all cells share one string id. The readers
 * style, columnWidth and rowHeight succeed only when every cell, column or row agrees.
 */
#include "Range.h"

#include "office/engine/NumberFormat.h"
#include "office/engine/Utf8.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

namespace office::engine {
namespace {

// Automation dates the spreadsheet can show: 1900-01-01 to 9999-12-31.
constexpr double kFirstDate = 1;
constexpr double kLastDate = 2958466;
// Room the spreadsheet leaves around a cell's text, in characters.
constexpr double kCellPadding = 0.75;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: sign, digits with at most one point, an exponent.
// No spaces, thousands separators, currency or percent signs.
std::optional<double> ParseDecimal(std::string_view text) {
    // The grammar is checked by hand because std::from_chars also accepts forms such as "inf" and
    // "nan", which must not become numbers. Examples: "-1.5e3", ".5" and "5." pass, while "." and
    // "1e" fail.
    size_t pos = 0;
    auto digits = [&] {
        size_t start = pos;
        while (pos < text.size() && IsDigit(text[pos]))
            ++pos;
        return pos - start;
    };
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    size_t mantissa = digits();
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        mantissa += digits();
    }
    // At least one digit is needed on one side of the point or the other.
    if (mantissa == 0)
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (digits() == 0)
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    // std::from_chars does not take a leading plus, so it is skipped; a minus is left in place.
    // Here the text is never empty, because it has at least one digit.
    size_t start = text.front() == '+' ? 1 : 0;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Out-of-range input such as "1e400" fails here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBoolean(std::string_view text) {
    // Only the input is upper-cased, since the words are already upper case. The lengths must
    // match, so "TRUE " with a trailing space is not a boolean.
    auto equals = [&](std::string_view word) {
        return std::equal(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    if (equals("TRUE"))
        return true;
    if (equals("FALSE"))
        return false;
    return std::nullopt;
}

// A text ready for a cell: valid UTF-8 within the cell's limit.
Result<std::string> CellText(std::string_view text) {
    // Invalid UTF-8 is repaired instead of refused. The limit counts UTF-16 units, so a character
    // outside the Basic Multilingual Plane counts twice.
    std::string valid = IsValidUtf8(text) ? std::string(text) : SanitizeUtf8(text);
    if (Utf16Length(valid) > kMaxTextLength)
        return Status::Error("a cell holds at most 32,767 characters");
    return valid;
}

} // namespace

std::string Range::address() const {
    if (ref_.isSingleCell())
        return CellName(ref_.first);
    return CellName(ref_.first) + ":" + CellName(ref_.last);
}

Status Range::checkSize() const {
    // The open check comes before the size check, so a closed workbook reports that first.
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    if (ref_.cellCount() > kMaxRangeCells)
        return Status::Error("the range " + address() + " has too many cells for this operation");
    return Status::Ok();
}

template <class F> Status Range::forEachCell(F&& visit) {
    Status ready = checkSize();
    if (!ready)
        return ready;
    for (uint32_t row = ref_.first.row; row <= ref_.last.row; ++row) {
        for (uint32_t col = ref_.first.col; col <= ref_.last.col; ++col) {
            // Cells are visited in row-major order, so a failure leaves the earlier rows and the
            // cells to its left changed.
            Status done = visit(sheet_->cells_.obtain({row, col}));
            if (!done)
                return done;
        }
    }
    return Status::Ok();
}

Status Range::setValue(const CellValue& value) {
    Workbook& book = sheet_->workbook();
    // A text is interned before the visit, so every cell gets the same id. A text that becomes
    // empty after repair is handled as the Empty value through a recursive call.
    uint32_t textId = 0;
    switch (value.kind) {
    case ValueKind::Text: {
        auto text = CellText(value.text);
        if (!text)
            return text.status();
        if (text->empty())
            return setValue(CellValue::Empty());
        // Checked here because interning happens before forEachCell makes its own check.
        Status open = book.checkOpen();
        if (!open)
            return open;
        textId = book.strings().intern(*text);
        break;
    }
    case ValueKind::Number:
        if (!std::isfinite(value.number))
            return Status::Error("a cell cannot hold an infinite number or one that is not a number");
        break;
    case ValueKind::Date:
        // The test is written negated so that NaN fails as well.
        if (!(value.number >= kFirstDate && value.number < kLastDate))
            return Status::Error("a date lies between 1900-01-01 and 9999-12-31");
        break;
    case ValueKind::Empty:
    case ValueKind::Bool:
        break;
    }
    // Chosen once for all cells, and used only for dates: a whole serial such as 45000 gets the
    // date-only format, while 45000.5 gets the date-with-time format.
    std::string dateFormat(value.number == std::floor(value.number) ? kDateFormat : kDateTimeFormat);
    return forEachCell([&](Cell& cell) -> Status {
        switch (value.kind) {
        case ValueKind::Empty:
            cell.clear();
            break;
        case ValueKind::Text:
            cell.setText(textId);
            break;
        case ValueKind::Number:
            cell.setNumber(value.number, ValueKind::Number);
            break;
        case ValueKind::Bool:
            cell.setBool(value.flag);
            break;
        case ValueKind::Date:
            // Only a cell with the General format gets a date format; a cell that already has a
            // format keeps it.
            if (book.styles().isGeneralFormat(cell.style)) {
                auto dated = book.styles().withField(cell.style, StyleField::NumberFormat, dateFormat);
                if (!dated)
                    return dated.status();
                cell.style = *dated;
            }
            cell.setNumber(value.number, ValueKind::Date);
            break;
        }
        // Every change is passed to noteWidth; autoFitColumns later reads the columns' widest
        // values.
        sheet_->noteWidth(cell);
        return Status::Ok();
    });
}

Status Range::setText(std::string_view input) {
    auto text = CellText(input);
    if (!text)
        return text.status();
    if (text->empty())
        return setValue(CellValue::Empty());
    Workbook& book = sheet_->workbook();
    Status ready = checkSize();
    if (!ready)
        return ready;
    // The text is parsed once for the whole range, and a boolean is tried only when the text is
    // not a number, so "1" becomes a number.
    std::optional<double> number = ParseDecimal(*text);
    std::optional<bool> boolean = number ? std::nullopt : ParseBoolean(*text);
    std::optional<uint32_t> textId;
    return forEachCell([&](Cell& cell) -> Status {
        // The text format wins over parsing, so "12" put into an "@" cell stays text. The text is
        // interned lazily, so a range with no text cells adds nothing to the string table.
        if (book.styles().isTextFormat(cell.style) || (!number && !boolean)) {
            if (!textId)
                textId = book.strings().intern(*text);
            cell.setText(*textId);
        } else if (number) {
            cell.setNumber(*number, ValueKind::Number);
        } else {
            cell.setBool(*boolean);
        }
        sheet_->noteWidth(cell);
        return Status::Ok();
    });
}

Result<CellValue> Range::value() const {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    if (!ref_.isSingleCell())
        return Status::Error("the range " + address() + " has several cells and no single value");
    return sheet_->value(ref_.first);
}

Status Range::setStyle(StyleField field, const PropertyValue& value) {
    StyleTable& styles = sheet_->workbook().styles();
    return forEachCell([&](Cell& cell) -> Status {
        auto style = styles.withField(cell.style, field, value);
        if (!style)
            return style.status();
        cell.style = *style;
        // Of all style fields, only the font size changes how wide the text is, so only it updates
        // the width.
        if (field == StyleField::FontSize)
            sheet_->noteWidth(cell);
        return Status::Ok();
    });
}

Result<PropertyValue> Range::style(StyleField field) const {
    Status ready = checkSize();
    if (!ready)
        return ready;
    // Collecting distinct style ids means each style is compared only once, however many cells
    // share it.
    std::set<uint16_t> styleIds;
    for (uint32_t row = ref_.first.row; row <= ref_.last.row; ++row)
        for (uint32_t col = ref_.first.col; col <= ref_.last.col; ++col)
            styleIds.insert(sheet_->styleAt({row, col}));
    const StyleTable& styles = sheet_->workbook().styles();
    // Values are compared as variants, so values of different alternatives, such as an int32_t and
    // a double, compare unequal.
    PropertyValue first = styles.field(*styleIds.begin(), field);
    for (uint16_t id : styleIds)
        if (styles.field(id, field) != first)
            return Status::Error(std::string("the cells of ") + address() + " differ in their " +
                                 StyleFieldName(field));
    return first;
}

Status Range::setColumnWidth(double width) {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    // The test is written negated so that NaN is rejected as well.
    if (!(width >= 0 && width <= kMaxColumnWidth))
        return Status::Error("a column width lies between 0 and 255 characters");
    // Only columns are looped over, so the cell-count limit does not apply here.
    for (uint32_t col = ref_.first.col; col <= ref_.last.col; ++col)
        sheet_->column(col).width = static_cast<float>(width);
    return Status::Ok();
}

Result<double> Range::columnWidth() const {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    double first = sheet_->columnWidth(ref_.first.col);
    for (uint32_t col = ref_.first.col + 1; col <= ref_.last.col; ++col)
        if (sheet_->columnWidth(col) != first)
            return Status::Error("the columns of " + address() + " differ in width");
    return first;
}

Status Range::setRowHeight(double height) {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    if (!(height >= 0 && height <= kMaxRowHeight))
        return Status::Error("a row height lies between 0 and 409 points");
    if (ref_.rowCount() > kMaxRangeCells)
        return Status::Error("the range " + address() + " has too many rows for this operation");
    for (uint32_t row = ref_.first.row; row <= ref_.last.row; ++row)
        sheet_->cells_.obtainRow(row).height = static_cast<float>(height);
    return Status::Ok();
}

Result<double> Range::rowHeight() const {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    double first = sheet_->rowHeight(ref_.first.row);
    for (uint32_t row = ref_.first.row + 1; row <= ref_.last.row; ++row)
        if (sheet_->rowHeight(row) != first)
            return Status::Error("the rows of " + address() + " differ in height");
    return first;
}

Status Range::autoFitColumns() {
    Status open = sheet_->workbook().checkOpen();
    if (!open)
        return open;
    std::vector<ColumnInfo>& columns = sheet_->columns_;
    // Only columns the sheet already has in columns_ are fitted; columns beyond its size are left
    // unchanged.
    for (uint32_t col = ref_.first.col; col <= ref_.last.col && col < columns.size(); ++col) {
        ColumnInfo& info = columns[col];
        // For example, a widest of 10 gives 10.75, capped at 255. A column whose widest is 0 gets
        // -1.
        info.width = info.widest > 0 ? static_cast<float>(std::min(kMaxColumnWidth, info.widest + kCellPadding)) : -1;
    }
    return Status::Ok();
}

} // namespace office::engine
