// The workbook unit's property table, its descriptor and its operations 4 and 6.
// Most properties act on the current range, the rest on the current worksheet
// or its workbook's sheets; `RangeStart` and `RangeEnd` are the unit's own.

#include "office/AutomationGuard.h"
#include "office/ExcelValue.h"
#include "office/ExcelWorkbooks.h"
#include "runtime/Gbk.h"
#include "runtime/PropertyTable.h"

#include <array>

namespace office {
namespace {

using engine::StyleField;

// What a property reads and writes.
enum class Member : uint8_t {
    CellValue,  // the current range's value; read from the range formed afresh
    RangeStyle, // a style field of the current range
    // Column width and row height act on the current range; sheet name, index, background picture
    // and standard sizes on the current worksheet; the count on the sheets member.
    ColumnWidth,
    RowHeight,
    SheetName,
    SheetIndex, // write: selects a sheet of the sheets member as the current worksheet
    SheetCount,
    BackgroundPicture,
    StandardWidth,
    StandardHeight,
    RangeStart, // kept by the unit only
    RangeEnd,   // kept, then forms the current range
    Reserved,   // reads 0
};

// What answers a property and whether a write reaches it.
struct WorkbookServe {
    // Writes to a read-only row are dropped by changeProperty without an error.
    bool readOnly;
    Member member;
    StyleField style = StyleField::NumberFormat; // for Member::RangeStyle
};
using Row = rt::PropertyRow<WorkbookServe, ExcelWorkbooksProperty>;

using P = ExcelWorkbooksProperty;
namespace K = rt::kind;
using M = Member;
// Properties 8 to 37.
constexpr Row kRows[] = {
    {P::CellValue, "CellValue", K::kText, {false, M::CellValue}},
    {P::NumberFormat, "NumberFormat", K::kText, {false, M::RangeStyle, StyleField::NumberFormat}},
    {P::SheetName, "SheetName", K::kText, {false, M::SheetName}},
    {P::SheetIndex, "SheetIndex", K::kInteger, {false, M::SheetIndex}},
    {P::SheetCount, "SheetCount", K::kInteger, {true, M::SheetCount}},
    {P::BackgroundPicture, "BackgroundPicture", K::kText, {false, M::BackgroundPicture}},
    {P::StandardWidth, "StandardWidth", K::kNumber, {false, M::StandardWidth}},
    {P::StandardHeight, "StandardHeight", K::kNumber, {true, M::StandardHeight}},
    {P::RangeStart, "RangeStart", K::kText, {false, M::RangeStart}},
    {P::RangeEnd, "RangeEnd", K::kText, {false, M::RangeEnd}},
    {P::AddIndent, "AddIndent", K::kBool, {false, M::RangeStyle, StyleField::AddIndent}},
    {P::IndentLevel, "IndentLevel", K::kInteger, {false, M::RangeStyle, StyleField::Indent}},
    {P::HorizontalAlignment, "HorizontalAlignment", K::kInteger, {false, M::RangeStyle, StyleField::Horizontal}},
    {P::VerticalAlignment, "VerticalAlignment", K::kInteger, {false, M::RangeStyle, StyleField::Vertical}},
    {P::ShrinkToFit, "ShrinkToFit", K::kBool, {false, M::RangeStyle, StyleField::ShrinkToFit}},
    {P::WrapText, "WrapText", K::kBool, {false, M::RangeStyle, StyleField::WrapText}},
    {P::ReadingOrder, "ReadingOrder", K::kInteger, {false, M::RangeStyle, StyleField::ReadingOrder}},
    {P::ColumnWidth, "ColumnWidth", K::kInteger, {false, M::ColumnWidth}},
    {P::RowHeight, "RowHeight", K::kInteger, {false, M::RowHeight}},
    {P::Reserved27, "Reserved27", K::kInteger, {true, M::Reserved}},
    {P::FontBold, "FontBold", K::kBool, {false, M::RangeStyle, StyleField::Bold}},
    {P::FontColor, "FontColor", K::kInteger, {false, M::RangeStyle, StyleField::FontColor}},
    {P::FontItalic, "FontItalic", K::kBool, {false, M::RangeStyle, StyleField::Italic}},
    {P::FontName, "FontName", K::kText, {false, M::RangeStyle, StyleField::FontName}},
    {P::FontShadow, "FontShadow", K::kBool, {false, M::RangeStyle, StyleField::Shadow}},
    {P::FontSize, "FontSize", K::kInteger, {false, M::RangeStyle, StyleField::FontSize}},
    {P::FontStrikethrough, "FontStrikethrough", K::kBool, {false, M::RangeStyle, StyleField::Strikethrough}},
    {P::FontSubscript, "FontSubscript", K::kBool, {false, M::RangeStyle, StyleField::Subscript}},
    {P::FontSuperscript, "FontSuperscript", K::kBool, {false, M::RangeStyle, StyleField::Superscript}},
    {P::FontUnderline, "FontUnderline", K::kInteger, {false, M::RangeStyle, StyleField::Underline}},
};

// Evaluated at compile time from kRows into the array of kExcelWorkbooksPropertyCount entries that
// the descriptor points at.
constexpr std::array<rt::PropertyDescriptor, kExcelWorkbooksPropertyCount> kPropertyDescriptors =
    rt::PropertyDescriptors(kRows);

// Rows are keyed by the absolute property index, so the type-relative index is shifted by the
// common property count first; an unknown index gives null.
const Row* Find(int32_t typeProperty) { return rt::FindProperty(kRows, rt::kCommonPropertyCount + typeProperty); }

// A text answer: word 0 and the GBK bytes as they are, with no conversion.
rt::PropertyValue Text(std::string_view gbk) { return {0, std::string(gbk)}; }

} // namespace

const rt::DataTypeDescriptor& ExcelWorkbooksDescriptor() {
    // Built once, on first use, as a function-local static; it points into kPropertyDescriptors,
    // which lives for the whole program.
    static const rt::DataTypeDescriptor descriptor = [] {
        rt::DataTypeDescriptor d;
        d.name = "Excel\xB9\xA4\xD7\xF7\xB2\xBE"; // Excel工作簿
        d.englishName = "ExcelWorkbooks";
        d.flags = rt::typeflag::kWindowUnit | rt::typeflag::kFunctionUnit | rt::typeflag::kBuiltIn;
        d.propertyCount = kExcelWorkbooksPropertyCount;
        d.properties = kPropertyDescriptors.data();
        d.interfaceEntry = &rt::InterfaceEntryOf<rt::StandardOperations<ExcelWorkbooks>::kTable>;
        return d;
    }();
    return descriptor;
}

// Every outcome answers 0, whether the write took effect, was dropped for a missing member or a
// read-only row, or failed inside Guarded.
int32_t ExcelWorkbooks::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    const Row* row = Find(typeProperty);
    if (!row || row->serve.readOnly)
        return 0;
    const WorkbookServe* p = &row->serve;
    // RangeStart is only stored, as raw GBK; no range forms until RangeEnd is written, so a caller
    // sets RangeStart first and RangeEnd second.
    if (p->member == M::RangeStart) {
        rangeStart_ = value.bytes;
        return 0;
    }
    if (p->member == M::RangeEnd) {
        rangeEnd_ = value.bytes;
        // The range is formed from both stored texts at this moment; a later RangeStart write
        // changes nothing until RangeEnd is written again.
        selectRange();
        return 0;
    }
    // Every cell of the export passes the next two: no copy of an ASCII text,
    // and nothing to do where the cell already is as the write would leave it
    // (the export writes its title row again for every list row).
    if (p->member == M::CellValue) {
        if (!range_)
            return 0;
        Guarded([&] {
            // buffer is declared before the view so that a converted text stays alive until
            // setText has used it.
            std::string buffer;
            std::string_view text = Utf8Of(value.bytes, buffer);
            // Skipped only when the single cell already holds the same text in a text format;
            // otherwise the engine decides how to store it.
            if (!holdsTextAlready(text))
                Check(range_->setText(text));
        });
        return 0;
    }
    // NumberFormat takes this path instead of the generic RangeStyle case below, so that it can
    // compare before writing.
    if (p->member == M::RangeStyle && p->style == StyleField::NumberFormat) {
        if (!range_)
            return 0;
        Guarded([&] {
            std::string buffer;
            std::string_view format = Utf8Of(value.bytes, buffer);
            if (!hasFormatAlready(format))
                Check(range_->setStyle(StyleField::NumberFormat, std::string(format)));
        });
        return 0;
    }
    Guarded([&] {
        // SmallInteger form turns Bool-kind rows such as FontBold into int32_t 0 or 1 before they
        // reach setStyle.
        const engine::PropertyValue given = FromUnit(value, ExcelKindOf(row->kind), BoolForm::SmallInteger);
        const std::string* text = engine::AsText(given);
        // A value that is not a number leaves 0; only the width and height cases use it.
        const double number = engine::AsNumber(given).value_or(0);
        switch (p->member) {
        case M::RangeStyle:
            if (range_)
                Check(range_->setStyle(p->style, given));
            break;
        case M::ColumnWidth:
            if (range_)
                Check(range_->setColumnWidth(number));
            break;
        case M::RowHeight:
            if (range_)
                Check(range_->setRowHeight(number));
            break;
        case M::SheetName:
            // SheetName is a text row, so given holds a text and text is not null.
            if (worksheet_)
                Check(worksheet_->setName(*text));
            break;
        case M::SheetIndex:
            if (sheets_) {
                // SheetIndex is an integer row, so given holds int32_t. Indices start at 1 as in
                // newWorkbook: writing 2 selects the second sheet, while a missing sheet throws
                // and keeps the current worksheet. range_ is not changed here.
                auto sheet = sheets_->sheet(std::get<int32_t>(given));
                if (!sheet)
                    throw AutomationError("there is no sheet " + std::to_string(std::get<int32_t>(given)));
                worksheet_ = std::move(sheet);
            }
            break;
        case M::BackgroundPicture:
            if (worksheet_)
                Check(worksheet_->setBackgroundPicture(rt::PathToSystem(value.bytes)));
            break;
        case M::StandardWidth:
            if (worksheet_)
                Check(worksheet_->setStandardWidth(number));
            break;
        case M::CellValue:
        case M::SheetCount:
        case M::StandardHeight:
        case M::RangeStart:
        case M::RangeEnd:
        case M::Reserved:
            break;
        }
    });
    return 0;
}

// Only a single-cell range of an open workbook has a cell to compare against; find answers null
// for a cell never stored, which makes both checks below answer false so the write happens.
const engine::Cell* ExcelWorkbooks::existingCell() const {
    if (!range_ || !range_->ref().isSingleCell() || range_->sheet().workbook().isClosed())
        return nullptr;
    return range_->sheet().cells().find(range_->ref().first);
}

bool ExcelWorkbooks::holdsTextAlready(std::string_view utf8) const {
    // Only a text-format cell takes any text as text; elsewhere the text may
    // become a number or a flag, which the engine decides.
    const engine::Cell* cell = existingCell();
    if (!cell || cell->kind != engine::ValueKind::Text)
        return false;
    const engine::Workbook& book = range_->sheet().workbook();
    // The stored text is looked up in the workbook's string table and compared byte for byte with
    // the UTF-8 to be written.
    return book.styles().isTextFormat(cell->style) && book.strings()[cell->text()] == utf8;
}

bool ExcelWorkbooks::hasFormatAlready(std::string_view utf8) const {
    // Stored formats are in their normal spelling, which normalises to itself.
    const engine::Cell* cell = existingCell();
    if (!cell)
        return false;
    const engine::StyleTable& styles = range_->sheet().workbook().styles();
    // A format given in another spelling does not match and is written again.
    return styles.numberFormat(styles[cell->style]) == utf8;
}

// Each answer is converted to the row's kind by ToUnit; a failure inside GuardedOr, a missing
// member or an unknown index answers NoValue.
rt::PropertyValue ExcelWorkbooks::property(int32_t typeProperty) const {
    const Row* row = Find(typeProperty);
    if (!row)
        return NoValue();
    const WorkbookServe* p = &row->serve;
    auto answer = [&](const engine::PropertyValue& value) { return ToUnit(value, ExcelKindOf(row->kind)); };
    return GuardedOr(NoValue(), [&]() -> rt::PropertyValue {
        switch (p->member) {
        case M::RangeStart:
            // RangeStart and RangeEnd read back the GBK bytes exactly as written.
            return Text(rangeStart_);
        case M::RangeEnd:
            return Text(rangeEnd_);
        case M::Reserved:
            return NoValue();
        case M::CellValue: {
            if (!worksheet_)
                return NoValue();
            // A fresh range from the two stored texts, not range_, so the read follows the current
            // RangeStart even before RangeEnd is written again. The value is answered as GBK text
            // whatever its kind.
            engine::Range range = Take(worksheet_->range(ToUtf8(rangeStart_), ToUtf8(rangeEnd_)));
            return Text(ToGbk(CellValueText(Take(range.value()))));
        }
        case M::RangeStyle:
            return range_ ? answer(Take(range_->style(p->style))) : NoValue();
        case M::ColumnWidth:
            return range_ ? answer(Take(range_->columnWidth())) : NoValue();
        case M::RowHeight:
            return range_ ? answer(Take(range_->rowHeight())) : NoValue();
        case M::SheetName:
            return worksheet_ ? answer(worksheet_->name()) : NoValue();
        case M::SheetIndex:
            return worksheet_ ? answer(worksheet_->index()) : NoValue();
        case M::SheetCount:
            return sheets_ ? answer(sheets_->sheetCount()) : NoValue();
        case M::BackgroundPicture:
            return worksheet_ ? answer(worksheet_->backgroundPicture()) : NoValue();
        case M::StandardWidth:
            return worksheet_ ? answer(worksheet_->standardWidth()) : NoValue();
        case M::StandardHeight:
            return worksheet_ ? answer(worksheet_->standardHeight()) : NoValue();
        }
        return NoValue();
    });
}

} // namespace office
