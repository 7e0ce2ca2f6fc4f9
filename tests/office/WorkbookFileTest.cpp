// Saved workbooks read back by readers we did not write: openpyxl for .xlsx,
// xlrd for .xls. Every test runs once per format.

#include "WorkbookReader.h"

#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "office/engine/XlsWriter.h"

#include <gtest/gtest.h>

namespace office::engine {
namespace {

using testing::ReadBack;
using testing::ReadWorkbook;
using testing::TempDir;

using Table = std::vector<std::vector<std::string>>;

// One header row of four columns, all in non-Latin text.
const Table kTitles = {{"编号", "单号", "地点和跟踪进度", "快递公司"}};
// "0012345678" and "000987" keep their leading zeros only because writeCell sets "@" first. The
// empty third cell of row 2 must read back as an empty cell that still carries the text format.
const Table kTwoRows = {
    {"1", "0012345678", "2024-01-02 10:30  【上海市】已签收，签收人：本人", "zhongtong"},
    {"2", "000987", "", "yuantong"},
};

// The parameter is both the file extension and the reader choice: "xlsx" is read with openpyxl and
// "xls" with xlrd.
class WorkbookFile : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        app = Application::Create();
        auto added = app->addWorkbook();
        ASSERT_TRUE(added) << added.message();
        book = *added;
        sheet = book->sheet(1);
    }

    std::string format() const { return GetParam(); }
    std::filesystem::path file(const std::string& stem = "list") const { return dir / (stem + "." + format()); }

    // Writes a cell the way the export does: lower-case address as a start and
    // an end, text format, value, auto-fit.
    void writeCell(uint32_t row, uint32_t col, const std::string& text) {
        // Rows and columns are zero-based here, so (1, 0) becomes "a2". The single letter only
        // covers columns 0 to 25.
        std::string address = std::string(1, char('a' + col)) + std::to_string(row + 1);
        auto range = sheet->range(address, address);
        ASSERT_TRUE(range) << range.message();
        // The format must come before the text, or numeric-looking text such as "000123" is typed
        // as a number.
        ASSERT_TRUE(range->setStyle(StyleField::NumberFormat, std::string("@")));
        ASSERT_TRUE(range->setText(text));
        ASSERT_TRUE(range->autoFitColumns());
    }

    void writeTable(const Table& table, uint32_t firstRow = 0) {
        for (uint32_t r = 0; r < table.size(); ++r)
            for (uint32_t c = 0; c < table[r].size(); ++c)
                writeCell(firstRow + r, c, table[r][c]);
    }

    // Saving is checked with EXPECT so the read still runs and its error is reported. Any
    // "warning" fact fails the test, and any "biff" fact must report version "80".
    ReadBack saveAndRead() {
        Status saved = book->saveAs(file().string());
        EXPECT_TRUE(saved) << saved.message();
        ReadBack read = ReadWorkbook(format(), file());
        for (const testing::Fact* warning : read.of("warning"))
            ADD_FAILURE() << "xlrd warned: " << (*warning)["text"];
        for (const testing::Fact* biff : read.of("biff"))
            EXPECT_EQ((*biff)["version"], "80");
        return read;
    }

    TempDir dir;
    std::shared_ptr<Application> app;
    std::shared_ptr<Workbook> book;
    std::shared_ptr<Worksheet> sheet;
};

TEST_P(WorkbookFile, TwoRowListKeepsTitlesRowsAndTextFormat) {
    writeTable(kTitles);
    writeTable(kTwoRows, 1);

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sheets(), std::vector<std::string>{"Sheet1"});

    Table expected = kTitles;
    expected.insert(expected.end(), kTwoRows.begin(), kTwoRows.end());
    for (uint32_t r = 0; r < expected.size(); ++r) {
        for (uint32_t c = 0; c < 4; ++c) {
            // CellName takes a zero-based {row, column} and gives the A1-style reference the
            // reader reports.
            std::string ref = CellName({r, c});
            const testing::Fact* cell = read.cell("Sheet1", ref);
            ASSERT_NE(cell, nullptr) << ref;
            EXPECT_EQ((*cell)["format"], "@") << ref;
            const std::string& want = expected[r][c];
            // An empty string was assigned to the empty cell, so it must read back as type "empty"
            // with an empty value, not as empty text.
            EXPECT_EQ((*cell)["type"], want.empty() ? "empty" : "text") << ref;
            EXPECT_EQ((*cell)["value"], want) << ref;
        }
    }
    // 3 rows × 4 columns gives 12; the empty cell counts because it keeps its "@" format.
    EXPECT_EQ(read.all("cell", "Sheet1").size(), 12u);
}

TEST_P(WorkbookFile, EmptySheetHasNoCells) {
    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sheets(), std::vector<std::string>{"Sheet1"});
    // A sheet that was never written must produce no cell facts, not empty ones.
    EXPECT_TRUE(read.all("cell", "Sheet1").empty());
}

TEST_P(WorkbookFile, LeadingZerosNeedTheTextFormat) {
    // Without "@" an assigned text that reads as a number becomes one.
    ASSERT_TRUE(sheet->range("A1")->setText("000123"));
    writeCell(1, 0, "000123");

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    // A1 was set without "@", so "000123" was stored as the number 123, which the reader prints as
    // "123.0".
    EXPECT_EQ((*read.cell("Sheet1", "A1"))["type"], "number");
    EXPECT_EQ((*read.cell("Sheet1", "A1"))["value"], "123.0");
    EXPECT_EQ((*read.cell("Sheet1", "A2"))["type"], "text");
    EXPECT_EQ((*read.cell("Sheet1", "A2"))["value"], "000123");
}

TEST_P(WorkbookFile, LargeStringTableReadsBackWhole) {
    // Thousands of distinct texts carry the .xls string table over many
    // CONTINUE records: Latin-1 ones are stored a byte a character, others as
    // UTF-16, one needs surrogate pairs, and one alone spans several records.
    std::vector<std::string> texts;
    // i % 3 cycles through three kinds of text, and the number in each keeps all 4000 distinct.
    for (int i = 0; i < 4000; ++i) {
        switch (i % 3) {
        case 0:
            texts.push_back("tracking " + std::to_string(i) + " café");
            break;
        case 1:
            texts.push_back("第" + std::to_string(i) + "条 【北京市】派送中");
            break;
        default:
            texts.push_back("𝄞 music " + std::to_string(i));
            break;
        }
    }
    std::string huge;
    // Each "快递" adds 6 UTF-8 bytes, so the loop runs 10000 times and gives 20000 characters in one
    // text.
    while (huge.size() < 3 * 20000)
        huge += "快递";
    texts.push_back(huge);
    // Surrogate pairs across several record boundaries: none may be split.
    std::string astral;
    // 16000 characters of two UTF-16 units each come to 32000 units.
    for (int i = 0; i < 16000; ++i)
        astral += "𝄞";
    texts.push_back(astral);
    for (uint32_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(sheet->range(RangeRef::Cell({i, 1})).setValue(CellValue::Text(texts[i])));

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    // With 4000 + 2 texts, the count check catches both dropped and extra cells.
    auto cells = read.cells("Sheet1");
    ASSERT_EQ(cells.size(), texts.size());
    for (uint32_t i = 0; i < texts.size(); ++i) {
        // A reference the map lacks is inserted as null by operator[], and the next check reports
        // it.
        const testing::Fact* cell = cells[CellName({i, 1})];
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_EQ((*cell)["value"], texts[i]) << "row " << i + 1;
    }
}

// Column A is fitted to 30 characters and gives 30.75. The later "short" in A2 does not narrow it,
// because fitting counts the widest text the column held. Eight wide characters in C count sixteen
// and give 16.75.
TEST_P(WorkbookFile, ColumnWidthsSetAndFitted) {
    writeCell(0, 0, std::string(30, 'x')); // fitted to 30 characters
    writeCell(1, 0, "short");              // a shorter text later keeps the width
    writeCell(0, 2, "快递公司快递公司");   // eight wide characters count sixteen
    ASSERT_TRUE(sheet->range("B1")->setColumnWidth(20));
    // A width of 0 hides columns E and F; the loop below expects hidden "1" only for zero-based
    // columns 4 and 5.
    ASSERT_TRUE(sheet->range("E1:F1")->setColumnWidth(0));

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    // StoredColumnWidth gives the width in 1/256 units as written to the file; dividing by 256
    // compares it with the reader's width to within one unit.
    auto stored = [](double width) { return StoredColumnWidth(width) / 256.0; };
    ASSERT_TRUE(read.width("Sheet1", 0));
    EXPECT_NEAR(*read.width("Sheet1", 0), stored(30.75), 1.0 / 256);
    EXPECT_NEAR(*read.width("Sheet1", 1), stored(20), 1.0 / 256);
    EXPECT_NEAR(*read.width("Sheet1", 2), stored(16.75), 1.0 / 256);
    // D was never set, so the file must carry no width for it.
    EXPECT_FALSE(read.width("Sheet1", 3));
    for (const testing::Fact* width : read.all("width", "Sheet1"))
        EXPECT_EQ((*width)["hidden"], (*width)["col"] == "4" || (*width)["col"] == "5" ? "1" : "0");
}

TEST_P(WorkbookFile, CellLookAndValuesRoundTrip) {
    auto set = [&](const char* a1, StyleField field, PropertyValue value) {
        Status done = sheet->range(a1)->setStyle(field, value);
        ASSERT_TRUE(done) << done.message();
    };
    ASSERT_TRUE(sheet->range("A1")->setText("styled"));
    set("A1", StyleField::FontName, std::string("Arial"));
    set("A1", StyleField::FontSize, 14.0);
    set("A1", StyleField::Bold, true);
    set("A1", StyleField::Italic, true);
    set("A1", StyleField::Underline, int32_t(Underline::Single));
    set("A1", StyleField::Strikethrough, true);
    set("A1", StyleField::FontColor, int32_t(0x0000FF)); // red
    set("A1", StyleField::Horizontal, int32_t(HAlign::Center));
    set("A1", StyleField::Vertical, int32_t(VAlign::Top));
    set("A1", StyleField::WrapText, true);
    ASSERT_TRUE(sheet->range("B1")->setText("indented"));
    set("B1", StyleField::Indent, int32_t(2));
    set("B1", StyleField::ShrinkToFit, true);
    set("B1", StyleField::FontColor, int32_t(0x336699)); // outside the standard palette
    ASSERT_TRUE(sheet->range("C1")->setText("12.5"));
    ASSERT_TRUE(sheet->range("D1")->setText("true"));
    ASSERT_TRUE(sheet->range("E1")->setValue(CellValue::Date(45293))); // 2024-01-02
    ASSERT_TRUE(sheet->range("F1")->setText("=1+1"));
    // Rows are zero-based in the reader, so A2's height appears as row "1". No other row was
    // changed, so it is the only height fact.
    ASSERT_TRUE(sheet->range("A2")->setRowHeight(30));

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    struct Expect {
        const char* ref;
        const char* field;
        const char* value;
    };
    const Expect expected[] = {
        {"A1", "font", "Arial"},       {"A1", "size", "14.0"},
        {"A1", "bold", "1"},           {"A1", "italic", "1"},
        {"A1", "underline", "single"}, {"A1", "strike", "1"},
        {"A1", "color", "FF0000"},     {"A1", "halign", "center"},
        {"A1", "valign", "top"},       {"A1", "wrap", "1"},
        {"B1", "indent", "2"},         {"B1", "halign", "left"},
        {"B1", "shrink", "1"},         {"B1", "color", "996633"},
        {"B1", "font", "Calibri"},     {"C1", "type", "number"},
        {"C1", "value", "12.5"},       {"C1", "format", "General"},
        {"D1", "type", "bool"},        {"D1", "value", "1"},
        {"E1", "type", "date"},        {"E1", "value", "2024-01-02T00:00:00"},
        {"E1", "format", "yyyy/m/d"},  {"F1", "type", "text"},
        {"F1", "value", "=1+1"},
    };
    for (const Expect& e : expected) {
        const testing::Fact* cell = read.cell("Sheet1", e.ref);
        ASSERT_NE(cell, nullptr) << e.ref;
        EXPECT_EQ((*cell)[e.field], e.value) << e.ref << " " << e.field;
    }
    auto heights = read.all("height", "Sheet1");
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ((*heights[0])["row"], "1");
    EXPECT_EQ((*heights[0])["height"], "30.0");
}

TEST_P(WorkbookFile, SheetsKeepNamesOrderAndContents) {
    // A non-Latin name must survive both formats; the added sheet takes the default "Sheet2".
    ASSERT_TRUE(sheet->setName("快递记录"));
    writeCell(0, 0, "first");
    auto second = book->addSheet();
    ASSERT_TRUE(second);
    ASSERT_TRUE((*second)->range("B2")->setText("second"));

    ReadBack read = saveAndRead();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sheets(), (std::vector<std::string>{"快递记录", "Sheet2"}));
    EXPECT_EQ((*read.cell("快递记录", "A1"))["value"], "first");
    EXPECT_EQ((*read.cell("Sheet2", "B2"))["value"], "second");
}

// The name generator uses the parameter itself, so each test appears once as xlsx and once as xls.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookFile, ::testing::Values("xlsx", "xls"),
                         [](const auto& test) { return test.param; });

} // namespace
} // namespace office::engine
