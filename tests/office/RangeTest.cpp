/*
 * Tests Range by giving each test a fresh Application and workbook and using the workbook's first
 * sheet, reaching cells through `at`, which turns an A1 address into a Range. The tests check how
 * assigned text becomes a typed value, and that values and style fields are checked before any
 * cell changes. They also cover styles shared across many cells, column widths, row heights and
 * auto-fit, limits on whole-sheet ranges, and the effect of closing the workbook. The free test at
 * the end checks the sheet-name rules.
 */
#include "office/engine/Range.h"
#include "office/engine/Application.h"
#include "office/engine/NumberFormat.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace office::engine {
namespace {

class RangeTest : public ::testing::Test {
protected:
    // sheet(1) is the first sheet, so the index is one-based; later tests see this sheet as
    // "Sheet1" and the next added one as "Sheet2".
    void SetUp() override {
        app = Application::Create();
        book = *app->addWorkbook();
        sheet = book->sheet(1);
    }

    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros can only be used in
    // functions that return void.
    Range at(const char* a1) {
        auto range = sheet->range(a1);
        EXPECT_TRUE(range) << range.message();
        return *range;
    }

    std::shared_ptr<Application> app;
    std::shared_ptr<Workbook> book;
    std::shared_ptr<Worksheet> sheet;
};

// Under "General", text that parses as a number or boolean becomes that type: "007" loses its
// zeros and becomes 7, and "tRuE" becomes true. A leading space, a thousands comma, an overflowing
// exponent (1e999), "inf" and a leading "=" all keep the text as it is. "0.00" still types
// numbers, while "@" keeps every input verbatim, including the 18-digit one.
TEST_F(RangeTest, AssignedTextIsTypedUnlessTheCellIsText) {
    struct Case {
        const char* format;
        const char* input;
        CellValue expected;
    };
    const Case cases[] = {
        {"General", "007", CellValue::Number(7)},
        {"General", "-1.5e3", CellValue::Number(-1500)},
        {"General", "+5", CellValue::Number(5)},
        {"General", ".25", CellValue::Number(0.25)},
        {"General", "tRuE", CellValue::Bool(true)},
        {"General", "FALSE", CellValue::Bool(false)},
        {"General", "12a", CellValue::Text("12a")},
        {"General", " 5", CellValue::Text(" 5")},
        {"General", "1,000", CellValue::Text("1,000")},
        {"General", "1e999", CellValue::Text("1e999")},
        {"General", "inf", CellValue::Text("inf")},
        {"General", "=A1+1", CellValue::Text("=A1+1")},
        {"0.00", "3", CellValue::Number(3)},
        {"@", "007", CellValue::Text("007")},
        {"@", "TRUE", CellValue::Text("TRUE")},
        {"@", "773012345678901234", CellValue::Text("773012345678901234")},
    };
    // Every case reuses B2, and the format is set before the text because the type is decided when
    // the text is assigned.
    for (const Case& c : cases) {
        Range cell = at("B2");
        ASSERT_TRUE(cell.setStyle(StyleField::NumberFormat, std::string(c.format)));
        ASSERT_TRUE(cell.setText(c.input)) << c.input;
        EXPECT_EQ(*cell.value(), c.expected) << c.format << " \"" << c.input << '"';
    }
}

// Emptying the text clears the value only; the "@" number format set before stays on the cell.
TEST_F(RangeTest, EmptyTextEmptiesTheCellButKeepsItsFormat) {
    Range cell = at("A1");
    ASSERT_TRUE(cell.setStyle(StyleField::NumberFormat, std::string("@")));
    ASSERT_TRUE(cell.setText("x"));
    ASSERT_TRUE(cell.setText(""));
    EXPECT_EQ(*cell.value(), CellValue::Empty());
    EXPECT_EQ(std::get<std::string>(*cell.style(StyleField::NumberFormat)), "@");
}

TEST_F(RangeTest, ValuesAreCheckedBeforeAnyCellChanges) {
    Range cell = at("A1");
    ASSERT_TRUE(cell.setText("kept"));
    // A2 shows that exactly kMaxTextLength characters are accepted, so the refusal on the next
    // line comes from the one extra character.
    EXPECT_TRUE(at("A2").setText(std::string(kMaxTextLength, 'x')));
    EXPECT_FALSE(cell.setText(std::string(kMaxTextLength + 1, 'x')));
    // 16,384 characters outside the BMP are 32,768 UTF-16 units.
    std::string astral;
    // Each of these characters is two UTF-16 units, so kMaxTextLength / 2 + 1 of them is over the
    // limit even though it is about half as many characters.
    for (size_t i = 0; i < kMaxTextLength / 2 + 1; ++i)
        astral += "𝄞";
    EXPECT_FALSE(cell.setText(astral));
    // NaN, infinity and dates at both ends of the accepted span are all refused; the final check
    // proves that no refused call changed the "kept" text.
    EXPECT_FALSE(cell.setValue(CellValue::Number(std::nan(""))));
    EXPECT_FALSE(cell.setValue(CellValue::Number(INFINITY)));
    EXPECT_FALSE(cell.setValue(CellValue::Date(0.5)));
    EXPECT_FALSE(cell.setValue(CellValue::Date(2958466)));
    EXPECT_EQ(*cell.value(), CellValue::Text("kept"));
}

// Malformed byte sequences must come back as U+FFFD, while the valid ASCII around them, "ok", "("
// and "!", survives in place.
TEST_F(RangeTest, InvalidUtf8BecomesReplacementCharacters) {
    Range cell = at("A1");
    ASSERT_TRUE(cell.setText("ok\xC3(\xED\xA0\x80\xF4\x90\x80\x80!"));
    EXPECT_EQ(cell.value()->text, "ok\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD!");
}

// A Date put into a General cell gets kDateFormat when the serial is whole and kDateTimeFormat
// when it has a fractional part (45293.5). A format the cell already has, "d mmm", is left alone.
TEST_F(RangeTest, DateInGeneralCellGetsDateFormat) {
    ASSERT_TRUE(at("A1").setValue(CellValue::Date(45293)));
    ASSERT_TRUE(at("A2").setValue(CellValue::Date(45293.5)));
    ASSERT_TRUE(at("A3").setStyle(StyleField::NumberFormat, std::string("d mmm")));
    ASSERT_TRUE(at("A3").setValue(CellValue::Date(45293)));
    EXPECT_EQ(std::get<std::string>(*at("A1").style(StyleField::NumberFormat)), kDateFormat);
    EXPECT_EQ(std::get<std::string>(*at("A2").style(StyleField::NumberFormat)), kDateTimeFormat);
    EXPECT_EQ(std::get<std::string>(*at("A3").style(StyleField::NumberFormat)), "d mmm");
}

TEST_F(RangeTest, RangeOfTwoCornersAndSingleValue) {
    // The corners may come in either order and in lower case; the range normalizes them to
    // "A1:C3".
    auto range = sheet->range("c3", "a1");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->address(), "A1:C3");
    // setText on a multi-cell range writes every cell, so B2 in the middle also gets the text.
    ASSERT_TRUE(range->setText("same"));
    EXPECT_EQ(*at("B2").value(), CellValue::Text("same"));
    EXPECT_FALSE(range->value()) << "a range of several cells has no single value";
    // "b" has no row number, so it is not a valid corner and the range is refused.
    EXPECT_FALSE(sheet->range("a1", "b"));
}

TEST_F(RangeTest, StylesAreSharedAndReadWhenUniform) {
    // A1:D1000 is 4 columns by 1000 rows; a style count of 2 means the whole range added one
    // entry, not one per cell.
    ASSERT_TRUE(at("A1:D1000").setStyle(StyleField::NumberFormat, std::string("@")));
    EXPECT_EQ(book->styles().size(), 2u) << "4000 cells in one look share one style";
    ASSERT_TRUE(at("B2").setStyle(StyleField::Bold, true));
    // Reading a style from a range succeeds only when every cell agrees. After B2 turns bold, the
    // number format is still uniform but boldness is not.
    EXPECT_EQ(*at("A1:D1000").style(StyleField::NumberFormat), PropertyValue(std::string("@")));
    EXPECT_FALSE(at("A1:D1000").style(StyleField::Bold)) << "the cells differ in boldness";
    EXPECT_EQ(*at("B2").style(StyleField::Bold), PropertyValue(true));
    EXPECT_EQ(*at("E5").style(StyleField::FontSize), PropertyValue(11.0)) << "an untouched cell has the default look";
}

// Each refused value must produce a failing Status whose message names the field. The cases cover
// three kinds of value: wrong types (text for a size, a number for a font name, a boolean for a
// format), out-of-range numbers and lengths, and values that belong to another field, such as a
// horizontal alignment given to Vertical.
TEST_F(RangeTest, StyleValuesAreCheckedAsTheSpreadsheetChecksThem) {
    struct Case {
        StyleField field;
        PropertyValue value;
    };
    const Case refused[] = {
        {StyleField::FontSize, 0.5},
        {StyleField::FontSize, 410.0},
        {StyleField::FontSize, std::string("12")},
        {StyleField::Indent, int32_t(16)},
        {StyleField::Indent, int32_t(-1)},
        {StyleField::Horizontal, int32_t(3)},
        {StyleField::Vertical, int32_t(HAlign::Left)},
        {StyleField::Underline, int32_t(1)},
        {StyleField::ReadingOrder, int32_t(0)},
        {StyleField::FontColor, int32_t(-5)},
        {StyleField::FontColor, int32_t(0x1000000)},
        {StyleField::FontName, std::string()},
        {StyleField::FontName, std::string(32, 'f')},
        {StyleField::FontName, 3.0},
        {StyleField::NumberFormat, true},
        {StyleField::NumberFormat, std::string(256, '0')},
    };
    Range cell = at("A1");
    for (const Case& c : refused) {
        Status status = cell.setStyle(c.field, c.value);
        EXPECT_FALSE(status) << StyleFieldName(c.field);
        EXPECT_NE(status.message().find(StyleFieldName(c.field)), std::string::npos) << status.message();
    }
    // styleAt takes a zero-based {row, column}, so {0, 0} is A1; style 0 there means none of the
    // refused calls attached a style.
    EXPECT_EQ(sheet->styleAt({0, 0}), 0) << "refused values leave the cell's style alone";
}

TEST_F(RangeTest, RelatedStyleFieldsFollowEachOther) {
    Range cell = at("A1");
    ASSERT_TRUE(cell.setStyle(StyleField::Superscript, true));
    // Setting Subscript turns Superscript off, so the two are never both true.
    ASSERT_TRUE(cell.setStyle(StyleField::Subscript, true));
    EXPECT_EQ(*cell.style(StyleField::Superscript), PropertyValue(false));
    // A nonzero indent also switches Horizontal to Left.
    ASSERT_TRUE(cell.setStyle(StyleField::Indent, int32_t(3)));
    EXPECT_EQ(*cell.style(StyleField::Horizontal), PropertyValue(int32_t(HAlign::Left)));
    // The localized name of the general format is stored as "General".
    ASSERT_TRUE(cell.setStyle(StyleField::NumberFormat, std::string("G/通用格式")));
    EXPECT_EQ(*cell.style(StyleField::NumberFormat), PropertyValue(std::string("General")));
    // Booleans and numbers convert into each other, as through automation.
    ASSERT_TRUE(cell.setStyle(StyleField::Bold, int32_t(1)));
    EXPECT_EQ(*cell.style(StyleField::Bold), PropertyValue(true));
}

TEST_F(RangeTest, ColumnWidthsAndRowHeights) {
    // An untouched column reports the standard width 8.43.
    EXPECT_EQ(*at("C1").columnWidth(), 8.43);
    ASSERT_TRUE(at("B1:C1").setColumnWidth(20));
    EXPECT_EQ(*at("B:C").columnWidth(), 20);
    // Reading the width of a range fails when its columns differ, here A at 8.43 and B at 20.
    EXPECT_FALSE(at("A1:B1").columnWidth()) << "the columns differ";
    EXPECT_FALSE(at("A1").setColumnWidth(256));
    EXPECT_FALSE(at("A1").setColumnWidth(-1));
    // Changing the standard width moves every column that was never set, such as D, but not B or
    // C.
    ASSERT_TRUE(sheet->setStandardWidth(12));
    EXPECT_EQ(*at("D1").columnWidth(), 12);

    // An untouched row reports 15. As with columns, a range whose rows differ (A1 at 15, A2 at 30)
    // gives no height.
    EXPECT_EQ(*at("A7").rowHeight(), 15);
    ASSERT_TRUE(at("A2:A3").setRowHeight(30));
    EXPECT_EQ(*at("B2:D3").rowHeight(), 30);
    EXPECT_FALSE(at("A1:A2").rowHeight());
    EXPECT_FALSE(at("A1").setRowHeight(410));
}

// The results fit characters plus 0.75. "1234567890" gives 10.75 even when fitting from A2, whose
// own text is "123". The two wide characters count 4 and give 4.75, and the 18-character second
// line gives 18.75. "abcd" at size 22 is twice 11, so 4 × 2 + 0.75 = 8.75. A column with no text
// falls back to 8.43, and 300 characters stop at 255.
TEST_F(RangeTest, AutoFitUsesTheWidestTextTheColumnHeld) {
    auto fit = [&](const char* a1) {
        EXPECT_TRUE(at(a1).autoFitColumns());
        return *at(a1).columnWidth();
    };
    ASSERT_TRUE(at("A1").setText("1234567890"));
    ASSERT_TRUE(at("A2").setText("123"));
    EXPECT_DOUBLE_EQ(fit("A2"), 10.75) << "fitting one cell's column still counts the widest text";
    ASSERT_TRUE(at("B1").setText("快递"));
    EXPECT_DOUBLE_EQ(fit("B1"), 4.75) << "wide characters take two cells";
    ASSERT_TRUE(at("C1").setText("first line\nlonger second line"));
    EXPECT_DOUBLE_EQ(fit("C1"), 18.75) << "the widest line counts";
    ASSERT_TRUE(at("D1").setText("abcd"));
    ASSERT_TRUE(at("D1").setStyle(StyleField::FontSize, 22.0));
    EXPECT_DOUBLE_EQ(fit("D1"), 8.75) << "twice the font size, twice the width";
    ASSERT_TRUE(at("E1").setColumnWidth(30));
    EXPECT_DOUBLE_EQ(fit("E1"), 8.43) << "a column that held nothing returns to the standard width";
    ASSERT_TRUE(at("F1").setText(std::string(300, 'w')));
    EXPECT_DOUBLE_EQ(fit("F1"), 255);
}

// A1:XFD1048576 is the whole sheet. Cell-by-cell text and style changes are refused there, and
// rowLimit() of 0 shows that the attempt created no cells. Whole-column widths and auto-fit across
// a row are still allowed.
TEST_F(RangeTest, HugeRangesAreRefusedForCellByCellWork) {
    Range everything = at("A1:XFD1048576");
    EXPECT_FALSE(everything.setText("x"));
    EXPECT_FALSE(everything.setStyle(StyleField::Bold, true));
    EXPECT_EQ(sheet->cells().rowLimit(), 0u) << "no cell was made";
    EXPECT_TRUE(at("A:A").setColumnWidth(15)) << "column work does not visit cells";
    EXPECT_TRUE(at("1:1").autoFitColumns());
}

// After close, every change and even reading through the Range fail. The Worksheet object still
// returns the text written before closing.
TEST_F(RangeTest, ClosedWorkbookRefusesChanges) {
    Range cell = at("A1");
    ASSERT_TRUE(cell.setText("before"));
    ASSERT_TRUE(book->close());
    EXPECT_FALSE(cell.setText("after"));
    EXPECT_FALSE(cell.setStyle(StyleField::Bold, true));
    EXPECT_FALSE(cell.setColumnWidth(10));
    EXPECT_FALSE(cell.autoFitColumns());
    EXPECT_FALSE(cell.value());
    EXPECT_FALSE(sheet->setName("Other"));
    EXPECT_EQ(sheet->value({0, 0}), CellValue::Text("before"));
}

// Refused names are: empty; containing [ ] : * ? / or a backslash; starting or ending with an
// apostrophe; "history"; "SHEET1", which matches the first sheet's "Sheet1" when case is ignored;
// and 32 characters. Accepted are 31 characters, an inner apostrophe and non-Latin text.
TEST(SheetName, FollowsTheSpreadsheetsRules) {
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    auto first = book->sheet(1);
    auto second = *book->addSheet();
    const char* refused[] = {"",
                             "a[b",
                             "a]b",
                             "a:b",
                             "a*b",
                             "a?b",
                             "a/b",
                             "a\\b",
                             "'quoted",
                             "x'",
                             "history",
                             "SHEET1",
                             "0123456789012345678901234567890X"};
    for (const char* name : refused)
        EXPECT_FALSE(second->setName(name)) << '"' << name << '"';
    // None of the refused calls changed the name.
    EXPECT_EQ(second->name(), "Sheet2");
    // The names are set in turn, so the last one, "sheet2", differs from the sheet's current
    // "Sheet2" only in case and is allowed.
    for (const char* name : {"快递记录", "it's", "0123456789012345678901234567890", "Sheet2", "sheet2"})
        EXPECT_TRUE(second->setName(name)) << '"' << name << '"';
    EXPECT_TRUE(first->setName("SHEET1")) << "a sheet may take its own name in another case";
}

} // namespace
} // namespace office::engine
