// The spreadsheet workbook unit: its members and their no-op rules, its
// properties, and the commands that act on it.

#include "testbed/ExcelProgram.h"

#include "office/ExcelLibrary.h"

#include <gtest/gtest.h>

namespace office::testing {

using namespace testbed;
namespace {

using P = ExcelWorkbooksProperty;

// Properties are keyed by their enum value as int32.
constexpr int32_t Index(P p) { return static_cast<int32_t>(p); }

// Each test starts with a created application and a new workbook, so the unit holds Sheet1.
class ExcelWorkbooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(call::CreateApplication(p.app()));
        ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    }

    // Selects one cell by writing the same address to RangeStart and RangeEnd. The tests below
    // show that the RangeEnd write is what forms the range.
    void select(std::string_view a1) {
        p.setBook(P::RangeStart, a1);
        p.setBook(P::RangeEnd, a1);
    }
    // Reads the engine's value at a zero-based row and column, so cell(1, 1) is B2.
    engine::CellValue cell(uint32_t row, uint32_t col) { return p.booksUnit()->worksheet()->value({row, col}); }
    // Counts cells whose kind is not Empty across all rows, so cells stored with an Empty kind
    // still leave the sheet counted as empty.
    bool sheetIsEmpty() {
        size_t cells = 0;
        p.booksUnit()->worksheet()->cells().forEachRow([&](uint32_t, const engine::Row& row) {
            for (const engine::Cell& c : row.cells)
                cells += c.kind != engine::ValueKind::Empty;
        });
        return cells == 0;
    }

    ExcelProgram p;
};

// Without CreateApplication, NewWorkbook fails and the unit holds no application, workbooks,
// sheets, worksheet or range. SheetCount reads 0.
TEST(ExcelWorkbooks, NewWorkbookWithAnApplicationNeverCreatedAnswersFalseAndHoldsNothing) {
    ExcelProgram p;
    EXPECT_FALSE(call::NewWorkbook(p.books(), p.app()));
    ExcelWorkbooks& books = *p.booksUnit();
    EXPECT_FALSE(books.holdsWorkbooks());
    EXPECT_FALSE(books.holdsApplication());
    EXPECT_FALSE(books.holdsSheets());
    EXPECT_EQ(books.worksheet(), nullptr);
    EXPECT_FALSE(books.range().has_value());
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetCount)), 0);
}

TEST_F(ExcelWorkbooksTest, NewWorkbookHoldsTheFirstSheetOfTheNewWorkbookAndNoRange) {
    EXPECT_TRUE(p.booksUnit()->holdsWorkbooks());
    EXPECT_TRUE(p.booksUnit()->holdsApplication());
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetCount)), 1);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetIndex)), 1);
    EXPECT_EQ(p.bookText(P::SheetName), "Sheet1");
    EXPECT_FALSE(p.booksUnit()->range().has_value());
}

// Neither CellValue nor NumberFormat has a target until a RangeEnd write forms a range. RangeStart
// alone does not form one, so both values are lost.
TEST_F(ExcelWorkbooksTest, CellValueBeforeAnyRangeEndDoesNothing) {
    p.setBook(P::CellValue, "lost");
    p.setBook(P::NumberFormat, "@");
    p.setBook(P::RangeStart, "a1");
    p.setBook(P::CellValue, "lost too");
    EXPECT_TRUE(sheetIsEmpty());
    EXPECT_FALSE(p.booksUnit()->range().has_value());
}

// After B2 is selected, writing only RangeStart as C3 does not move the write target away from B2.
TEST_F(ExcelWorkbooksTest, RangeStartAloneLeavesTheCurrentRangeAsItWas) {
    select("b2");
    p.setBook(P::RangeStart, "c3");
    p.setBook(P::CellValue, "where");
    EXPECT_EQ(cell(1, 1), engine::CellValue::Text("where"));
    EXPECT_EQ(cell(2, 2), engine::CellValue::Empty());
    // RangeEnd forms the range of both texts, upper or lower case.
    p.setBook(P::RangeEnd, "D4");
    // D4 with start C3 forms C3:D4, rows 2–3 and columns 2–3. All four cells receive x, and B2
    // keeps its earlier value.
    p.setBook(P::CellValue, "x");
    for (uint32_t row : {2u, 3u})
        for (uint32_t col : {2u, 3u})
            EXPECT_EQ(cell(row, col), engine::CellValue::Text("x")) << row << "," << col;
    EXPECT_EQ(cell(1, 1), engine::CellValue::Text("where"));
}

// Each write parses the text under the current format. Under "@", TRUE stays text. Switching to
// General alone leaves the stored text, and only a repeated write turns it into the boolean true.
TEST_F(ExcelWorkbooksTest, WritingWhatACellHoldsAgainLeavesItAsAFreshWriteWould) {
    select("b2");
    p.setBook(P::NumberFormat, "@");
    p.setBook(P::CellValue, "TRUE");
    p.setBook(P::CellValue, "TRUE");
    EXPECT_EQ(cell(1, 1), engine::CellValue::Text("TRUE"));
    // Outside the text format the same text is taken as a flag again.
    p.setBook(P::NumberFormat, "General");
    EXPECT_EQ(cell(1, 1), engine::CellValue::Text("TRUE"));
    p.setBook(P::CellValue, "TRUE");
    EXPECT_EQ(cell(1, 1), engine::CellValue::Bool(true));
    // The local name of the general format is the general format.
    p.setBook(P::NumberFormat, "G/通用格式");
    // The local alias is stored and read back as General.
    EXPECT_EQ(p.bookText(P::NumberFormat), "General");
    p.setBook(P::NumberFormat, "@");
    EXPECT_EQ(p.bookText(P::NumberFormat), "@");
}

// Because "2b" does not parse, the range from B2 is cleared rather than kept, and the write goes
// nowhere.
TEST_F(ExcelWorkbooksTest, AnAddressThatDoesNotParseLeavesNoRange) {
    select("b2");
    p.setBook(P::RangeEnd, "2b");
    EXPECT_FALSE(p.booksUnit()->range().has_value());
    p.setBook(P::CellValue, "nowhere");
    EXPECT_TRUE(sheetIsEmpty());
}

// After ReleaseWorkbook, CloseWorkbooks closes nothing and raises no event. Once NewWorkbook runs
// again, it closes both open workbooks, bringing the count to 0.
TEST_F(ExcelWorkbooksTest, CloseWorkbooksClosesUnlessReleaseWorkbookCameFirst) {
    std::shared_ptr<engine::Application> app = p.appUnit()->application();
    call::ReleaseWorkbook(p.books());
    EXPECT_FALSE(p.booksUnit()->holdsWorkbooks());
    EXPECT_EQ(p.booksUnit()->worksheet(), nullptr);
    EXPECT_EQ(p.bookText(P::RangeStart), "");
    p.calls.clear();
    call::CloseWorkbooks(p.books());
    EXPECT_EQ(app->workbookCount(), 1);
    EXPECT_TRUE(p.calls.empty());

    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    call::CloseWorkbooks(p.books());
    EXPECT_EQ(app->workbookCount(), 0);
}

// Release clears the members, worksheet, range and both range texts. AutoFitColumns and CellValue
// writes then act on nothing, and CellValue reads empty.
TEST_F(ExcelWorkbooksTest, ReleaseWorkbookDropsTheMembersAndTheRangeTexts) {
    select("c3");
    call::ReleaseWorkbook(p.books());
    ExcelWorkbooks& books = *p.booksUnit();
    EXPECT_FALSE(books.holdsApplication() || books.holdsWorkbooks() || books.holdsSheets());
    EXPECT_EQ(books.worksheet(), nullptr);
    EXPECT_FALSE(books.range().has_value());
    EXPECT_EQ(p.bookText(P::RangeStart), "");
    EXPECT_EQ(p.bookText(P::RangeEnd), "");
    call::AutoFitColumns(p.books()); // nothing to fit
    p.setBook(P::CellValue, "nowhere");
    EXPECT_EQ(p.bookText(P::CellValue), "");
}

// After Quit, NewWorkbook still answers true and holds the workbooks but no application or
// worksheet. Selections then form no range, and a save reports that no workbook is open.
TEST_F(ExcelWorkbooksTest, NewWorkbookInAnApplicationThatQuitAnswersTrueWithTheMembersItGot) {
    call::QuitApplication(p.app());
    EXPECT_TRUE(call::NewWorkbook(p.books(), p.app()));
    EXPECT_TRUE(p.booksUnit()->holdsWorkbooks());
    EXPECT_FALSE(p.booksUnit()->holdsApplication());
    EXPECT_EQ(p.booksUnit()->worksheet(), nullptr);
    select("a1");
    p.setBook(P::CellValue, "nowhere");
    EXPECT_FALSE(p.booksUnit()->range().has_value());
    call::SaveSheetAs(p.books(), "/tmp/never-written.xlsx");
    EXPECT_EQ(LastSaveError(p.books()), "there is no open workbook to save");
}

// Each write is read back as the cell's value in text. Under "@" leading zeros survive; under
// General, 12.50 becomes the number 12.5 and true becomes a boolean read as True.
TEST_F(ExcelWorkbooksTest, CellValueReadsTheRangeOfStartAndEndFormedAfresh) {
    struct Case {
        const char* format;
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"@", "0012345678", "0012345678"},
        {"General", "12.50", "12.5"},
        {"General", "true", "True"},
        {"General", "中通快递", "中通快递"},
        {"@", "", ""},
    };
    for (const Case& c : cases) {
        select("b2");
        p.setBook(P::NumberFormat, c.format);
        p.setBook(P::CellValue, c.written);
        EXPECT_EQ(p.bookText(P::CellValue), c.read) << c.written;
    }
    // The read forms Range(start, end) from the texts, without a RangeEnd write.
    p.setBook(P::RangeStart, "c5");
    EXPECT_EQ(p.bookText(P::CellValue), ""); // several cells have no single value
    // With start and end both B2 again, the range is the single cell, so its value reads back.
    p.setBook(P::RangeStart, "B2");
    p.setBook(P::NumberFormat, "@");
    p.setBook(P::CellValue, "b2 again");
    EXPECT_EQ(p.bookText(P::CellValue), "b2 again");
}

// Each integer, flag and text property written at B2 reads back equal.
TEST_F(ExcelWorkbooksTest, RangePropertiesReachTheCellsInTheirKinds) {
    select("b2");
    const std::pair<P, int32_t> integers[] = {
        {P::IndentLevel, 3},           {P::HorizontalAlignment, -4108},
        {P::VerticalAlignment, -4160}, {P::ReadingOrder, -5003},
        {P::ColumnWidth, 20},          {P::RowHeight, 30},
        {P::FontColor, 255},           {P::FontSize, 14},
        {P::FontUnderline, 2},
    };
    for (auto [property, value] : integers) {
        p.setInteger(kBooksUnit, Index(property), value);
        EXPECT_EQ(p.integer(kBooksUnit, Index(property)), value) << Index(property);
    }
    for (P property : {P::AddIndent, P::ShrinkToFit, P::WrapText, P::FontBold, P::FontItalic, P::FontShadow,
                       P::FontStrikethrough, P::FontSubscript, P::FontSuperscript}) {
        p.setFlag(kBooksUnit, Index(property), true);
        EXPECT_TRUE(p.flag(kBooksUnit, Index(property))) << Index(property);
    }
    const std::pair<P, const char*> texts[] = {{P::NumberFormat, "0.00"}, {P::FontName, "宋体"}};
    for (auto [property, value] : texts) {
        p.setText(kBooksUnit, Index(property), value);
        EXPECT_EQ(p.text(kBooksUnit, Index(property)), value) << Index(property);
    }
    // In the sheet itself, not only in what the unit answers.
    const engine::Worksheet& sheet = *p.booksUnit()->worksheet();
    // B2's style index selects its entry in the workbook's style table. The bold flag, font size
    // 14 and horizontal alignment written above show up there.
    const engine::CellStyle& style = sheet.workbook().styles()[sheet.styleAt({1, 1})];
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.fontSize, 14.0f);
    EXPECT_EQ(style.horizontal, engine::HAlign::Center);
    // ColumnWidth 20 at B2 changes column 1 only; column 2 keeps the sheet's standard width.
    EXPECT_EQ(sheet.columnWidth(1), 20.0);
    EXPECT_EQ(sheet.columnWidth(2), sheet.standardWidth());
}

// Sheet properties follow the current worksheet. A new sheet's StandardHeight reads 15.
TEST_F(ExcelWorkbooksTest, SheetPropertiesActOnTheCurrentWorksheet) {
    p.setText(kBooksUnit, Index(P::SheetName), "快递记录");
    EXPECT_EQ(p.bookText(P::SheetName), "快递记录");
    p.setNumber(kBooksUnit, Index(P::StandardWidth), 12.5);
    EXPECT_EQ(p.number(kBooksUnit, Index(P::StandardWidth)), 12.5);
    EXPECT_EQ(p.number(kBooksUnit, Index(P::StandardHeight)), 15.0);

    ASSERT_TRUE(p.booksUnit()->worksheet()->workbook().addSheet());
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetCount)), 2);
    // SheetIndex 2 switches the unit to the added sheet, so the sheet name and later cell writes
    // refer to Sheet2.
    p.setInteger(kBooksUnit, Index(P::SheetIndex), 2);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetIndex)), 2);
    EXPECT_EQ(p.bookText(P::SheetName), "Sheet2");
    select("a1");
    p.setBook(P::CellValue, "on sheet 2");
    EXPECT_EQ(p.booksUnit()->worksheet()->workbook().sheet(2)->value({0, 0}), engine::CellValue::Text("on sheet 2"));
}

// SheetCount, StandardHeight and Reserved27 ignore writes; Reserved27 reads 0.
TEST_F(ExcelWorkbooksTest, ReadOnlyPropertiesIgnoreWrites) {
    p.setInteger(kBooksUnit, Index(P::SheetCount), 5);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetCount)), 1);
    p.setNumber(kBooksUnit, Index(P::StandardHeight), 40);
    EXPECT_EQ(p.number(kBooksUnit, Index(P::StandardHeight)), 15.0);
    p.setInteger(kBooksUnit, Index(P::Reserved27), 7);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::Reserved27)), 0);
}

// Each refused value keeps the old state. A font size of 0 reads 11, and a width of 300 leaves
// column B at the standard width. A name with a slash and index 5 of a one-sheet workbook are
// refused. A missing picture file leaves BackgroundPicture empty.
TEST_F(ExcelWorkbooksTest, ValuesTheWorkbookRefusesAreDropped) {
    select("b2");
    p.setInteger(kBooksUnit, Index(P::FontSize), 0);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::FontSize)), 11);
    p.setInteger(kBooksUnit, Index(P::ColumnWidth), 300);
    EXPECT_EQ(p.number(kBooksUnit, Index(P::StandardWidth)), p.booksUnit()->worksheet()->columnWidth(1));
    p.setText(kBooksUnit, Index(P::SheetName), "a/b");
    EXPECT_EQ(p.bookText(P::SheetName), "Sheet1");
    p.setInteger(kBooksUnit, Index(P::SheetIndex), 5);
    EXPECT_EQ(p.integer(kBooksUnit, Index(P::SheetIndex)), 1);
    p.setText(kBooksUnit, Index(P::BackgroundPicture), "/nonexistent/picture.png");
    EXPECT_EQ(p.bookText(P::BackgroundPicture), "");
    // The unit goes on working after each refusal.
    p.setBook(P::CellValue, "fine");
    EXPECT_EQ(cell(1, 1), engine::CellValue::Text("fine"));
}

} // namespace
} // namespace office::testing
