/*
 * Holds one sheet's name, view settings, column widths and cell lookups, checks each change
 * against the spreadsheet's limits, and refuses every change once the workbook is closed. Cell
 * texts and styles are stored as numbers into the workbook's StringTable and StyleTable, and are
 * resolved here when a value is read or a column's content width is measured. Shared pointers to a
 * sheet share ownership with its workbook.
 */
#include "Worksheet.h"

#include "office/engine/Range.h"
#include "office/engine/Utf8.h"
#include "office/engine/Workbook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace office::engine {
namespace {

constexpr size_t kMaxSheetNameLength = 31;
constexpr std::string_view kForbiddenInSheetNames = "[]:*?/\\";
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;

// How a number shows in a General cell: at most 11 characters.
std::string GeneralNumberText(double number) {
    // Tries precisions from 11 down until %G fits in 11 characters. Example: 1/3 prints
    // "0.33333333333" (13) at precision 11 and "0.333333333" (11) at 9; 1.23456789012345E+20 fits
    // only at 6, as "1.23457E+20".
    char buffer[32];
    for (int precision = 11; precision > 0; --precision) {
        std::snprintf(buffer, sizeof buffer, "%.*G", precision, number);
        if (std::string_view(buffer).size() <= 11)
            break;
    }
    return buffer;
}

bool IsPicture(const std::string& fileName) {
    // Reads the first 8 bytes and compares them with the signatures of the four formats; a file
    // that cannot be opened or is shorter than 8 bytes is not a picture.
    std::ifstream file(fileName, std::ios::binary);
    char head[8] = {};
    if (!file.read(head, sizeof head))
        return false;
    std::string_view bytes(head, sizeof head);
    return bytes.starts_with("\x89PNG") || bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("BM") ||
           bytes.starts_with("GIF8");
}

} // namespace

Worksheet::Worksheet(Passkey, Workbook& book, std::string name) : book_(book), name_(std::move(name)) {}

// Aliasing constructor: the pointer points at this sheet but shares the workbook's ownership, so
// the workbook lives as long as the pointer does. The workbook must already be owned by a
// shared_ptr.
std::shared_ptr<Worksheet> Worksheet::shared() { return std::shared_ptr<Worksheet>(book_.shared_from_this(), this); }

Status Worksheet::setName(std::string_view requested) {
    Status open = book_.checkOpen();
    if (!open)
        return open;
    // Checks run on the repaired name in this order: length in UTF-16 units, forbidden characters,
    // apostrophes, the reserved word, then clashes. front and back are read only after an empty
    // name has been refused.
    std::string name = SanitizeUtf8(requested);
    auto refuse = [&](const char* why) { return Status::Error("\"" + name + "\" cannot name a sheet: " + why); };
    if (name.empty() || Utf16Length(name) > kMaxSheetNameLength)
        return refuse("a sheet name has 1 to 31 characters");
    if (name.find_first_of(kForbiddenInSheetNames) != std::string::npos)
        return refuse("it holds one of [ ] : * ? / \\");
    if (name.front() == '\'' || name.back() == '\'')
        return refuse("it starts or ends with an apostrophe");
    std::string lower = name;
    // Lower-cased letter by letter, so any capitalisation of "history" is refused.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "history")
        return refuse("the name is reserved");
    // Passing this lets a sheet change the case of its own name.
    if (book_.nameTaken(name, this))
        return refuse("another sheet has that name");
    name_ = std::move(name);
    return Status::Ok();
}

int Worksheet::index() const { return book_.numberOf(*this); }

Result<Range> Worksheet::range(std::string_view a1) {
    auto ref = ParseRange(a1);
    if (!ref)
        return ref.status();
    return range(*ref);
}

Result<Range> Worksheet::range(std::string_view cell1, std::string_view cell2) {
    auto first = ParseRange(cell1);
    if (!first)
        return first.status();
    auto second = ParseRange(cell2);
    if (!second)
        return second.status();
    return range(RangeRef::Bounding(*first, *second));
}

Range Worksheet::range(const RangeRef& ref) { return Range(shared(), ref); }

Status Worksheet::setStandardWidth(double width) {
    Status open = book_.checkOpen();
    if (!open)
        return open;
    // Negated so that a NaN width is refused as well.
    if (!(width >= 0 && width <= kMaxColumnWidth))
        return Status::Error("a standard width lies between 0 and 255 characters");
    standardWidth_ = width;
    return Status::Ok();
}

// Example: an 11-point font gives 15; a 10-point font gives 10 × 15 / 11 = 13.64, rounded to
// 13.75.
double Worksheet::standardHeight() const {
    // 15 points for an 11-point font, in quarter points as the spreadsheet rounds.
    return std::round(book_.defaultFontSize() * 15 / 11 * 4) / 4;
}

Status Worksheet::setBackgroundPicture(std::string_view fileName) {
    Status open = book_.checkOpen();
    if (!open)
        return open;
    std::string name(fileName);
    // An empty name clears the background without reading any file.
    if (!name.empty() && !IsPicture(name))
        return Status::Error("\"" + name + "\" is not a readable PNG, JPEG, BMP or GIF picture");
    background_ = std::move(name);
    return Status::Ok();
}

Status Worksheet::setZoom(int percent) {
    Status open = book_.checkOpen();
    if (!open)
        return open;
    if (percent < kMinZoom || percent > kMaxZoom)
        return Status::Error("a zoom lies between 10 and 400 percent");
    zoom_ = percent;
    return Status::Ok();
}

CellValue Worksheet::value(CellRef ref) const {
    // A cell with no stored entry reads as Empty; a text cell's string is copied out of the
    // workbook's string table.
    const Cell* cell = cells_.find(ref);
    if (!cell)
        return CellValue::Empty();
    switch (cell->kind) {
    case ValueKind::Empty:
        return CellValue::Empty();
    case ValueKind::Text:
        return CellValue::Text(std::string(book_.strings()[cell->text()]));
    case ValueKind::Number:
        return CellValue::Number(cell->number());
    case ValueKind::Bool:
        return CellValue::Bool(cell->flag());
    case ValueKind::Date:
        return CellValue::Date(cell->number());
    }
    return CellValue::Empty();
}

uint16_t Worksheet::styleAt(CellRef ref) const {
    const Cell* cell = cells_.find(ref);
    return cell ? cell->style : 0;
}

double Worksheet::columnWidth(uint32_t col) const {
    // A negative stored width means none was set, so the standard width applies; rowHeight treats
    // a negative height the same way.
    if (col < columns_.size() && columns_[col].width >= 0)
        return columns_[col].width;
    return standardWidth_;
}

double Worksheet::rowHeight(uint32_t row) const {
    const Row* r = cells_.row(row);
    return r && r->height >= 0 ? r->height : standardHeight();
}

ColumnInfo& Worksheet::column(uint32_t col) {
    // Grows the vector so any column number can be written; new entries take ColumnInfo's
    // defaults.
    if (col >= columns_.size())
        columns_.resize(col + 1);
    return columns_[col];
}

// Example: 10 characters in a 22-point style on an 11-point workbook measure 20.
double Worksheet::contentWidth(const Cell& cell) const {
    double characters = 0;
    switch (cell.kind) {
    case ValueKind::Empty:
        return 0;
    case ValueKind::Text:
        characters = DisplayWidth(book_.strings()[cell.text()]);
        break;
    case ValueKind::Number:
        characters = static_cast<double>(GeneralNumberText(cell.number()).size());
        break;
    case ValueKind::Bool:
        characters = cell.flag() ? 4 : 5;
        break;
    case ValueKind::Date:
        // One fixed 16-character sample stands for every date.
        characters = std::string_view("2000/12/31 23:59").size();
        break;
    }
    // The standard width counts characters of the workbook's font; a bigger
    // font needs proportionally more of them.
    return characters * book_.styles()[cell.style].fontSize / book_.defaultFontSize();
}

void Worksheet::noteWidth(const Cell& cell) {
    ColumnInfo& info = column(cell.col);
    // widest only grows, keeping the largest content measured so far as a float.
    info.widest = std::max(info.widest, static_cast<float>(contentWidth(cell)));
}

} // namespace office::engine
