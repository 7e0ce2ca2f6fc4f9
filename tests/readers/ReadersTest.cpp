// Fixtures are made by writers we did not write: python3's openpyxl (.xlsx), xlwt (.xls)
// and zipfile (a hand-laid .xlsx package whose first sheet is not sheet1.xml).

#include "readers/XlsReader.h"
#include "readers/XlsxReader.h"

#include "runtime/window/WindowGates.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace readers {
namespace {

// Each test gets its own directory, which mkdtemp creates by replacing the XXXXXX. Fixture files
// are written there by python3 and removed with the directory after the test.
class Readers : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/parcelq-readers-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(folder_, ec);
    }

    // Runs a python3 script with the output path as its argument; answers the path.
    std::string MakeWith(const std::string& name, const std::string& script) {
        // python3 -c passes the arguments after the script on to sys.argv, so the script finds the
        // output path in sys.argv[1].
        std::string path = folder_ + "/" + name;
        auto run = testing_support::RunProgram("/usr/bin/python3", {"-c", script, path});
        // A failing script is reported, but the path is still returned, so the read that follows
        // fails as well.
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return path;
    }

    std::string folder_;
};

// Collects one column top to bottom with at(row, column); an empty cell comes back as an empty
// string.
std::vector<std::string> Column(const CellTable& table, size_t column) {
    std::vector<std::string> cells;
    for (size_t row = 0; row < table.rowCount(); ++row)
        cells.emplace_back(table.at(row, column));
    return cells;
}

// Shared by both formats: a title row, a number column that is not the first, numbers
// stored as text and as numbers (15 digits, which a float printout would turn into an
// exponent), a Chinese text and an empty cell.
constexpr const char* kRows = R"(
rows = [["序号", "运单号", "备注"],
        [1, "SF1402983736412", "已发"],
        [2, 773012345678901, None],
        [3.5, "JT0012345678901", "中文"]]
)";

TEST_F(Readers, XlsxFromOpenpyxlKeepsTextsAndWholeNumbers) {
    std::string path = MakeWith("book.xlsx", std::string("import sys, openpyxl\n") + kRows + R"(
wb = openpyxl.Workbook()
ws = wb.active
for r in rows: ws.append(r)
wb.create_sheet("第二页").append(["NOT-THIS-SHEET-1"])
wb.save(sys.argv[1])
)");
    TableResult table = ReadXlsxFile(path);
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(Column(table.value(), 1),
              (std::vector<std::string>{"运单号", "SF1402983736412", "773012345678901", "JT0012345678901"}));
    EXPECT_EQ(Column(table.value(), 0), (std::vector<std::string>{"序号", "1", "2", "3.5"}));
    EXPECT_EQ(Column(table.value(), 2), (std::vector<std::string>{"备注", "已发", "", "中文"}));
}

TEST_F(Readers, XlsxFirstSheetIsTheOneTheWorkbookListsFirst) {
    // The workbook lists sheet2.xml first; sheet1.xml comes second. Cells are inline
    // strings, without row or cell references, and a rich text with a phonetic run.
    std::string path = MakeWith("order.xlsx", R"(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
def sheet(text):
    return ('<worksheet %s><sheetData><row><c t="inlineStr"><is><r><t>%s</t></r><rPh><t>x</t></rPh>'
            '<r><t>-2</t></r></is></c><c t="inlineStr"><is><t>B</t></is></c></row></sheetData></worksheet>'
            % (ns, text))
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('xl/workbook.xml', '<workbook %s %s><sheets><sheet name="a" sheetId="2" r:id="rId7"/>'
               '<sheet name="b" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel))
    z.writestr('xl/_rels/workbook.xml.rels',
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="t/worksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId7" Type="t/worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', sheet('second'))
    z.writestr('xl/worksheets/sheet2.xml', sheet('first'))
)");
    TableResult table = ReadXlsxFile(path);
    ASSERT_TRUE(table) << table.message();
    ASSERT_EQ(table.value().rowCount(), 1u);
    // The phonetic run's "x" is dropped and the two text runs are joined into "first-2".
    // sheet2.xml is read because rId7, listed first, points to it through an absolute target.
    EXPECT_EQ(table.value().texts(0), (CellRow{"first-2", "B"}));
}

TEST_F(Readers, XlsxTextsDecodeTheFormatsEscapes) {
    // What a writer puts for characters XML cannot carry: _xHHHH_ with the UTF-16 unit,
    // and _x005F_ for an underscore that would start such a form.
    std::string path = MakeWith("escapes.xlsx", R"(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('xl/workbook.xml', '<workbook %s><sheets><sheet name="a"/></sheets></workbook>' % ns)
    z.writestr('xl/sharedStrings.xml', '<sst %s><si><t>A_x000D_B</t></si><si><t>_x005F_x000D_</t></si>'
               '<si><t>_x00e9__x00E9_</t></si><si><t>_x00zz_ _x41_ _X0041_</t></si></sst>' % ns)
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData><row>'
               '<c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="s"><v>3</v></c>'
               '<c t="inlineStr"><is><t>x_x000A_y</t></is></c><c t="str"><v>f_x0009_</v></c>'
               '</row></sheetData></worksheet>' % ns)
)");
    TableResult table = ReadXlsxFile(path);
    ASSERT_TRUE(table) << table.message();
    // _x000D_ becomes CR. _x005F_ yields a literal underscore, so the text after it stays as
    // written. _x00e9_ in either hex case becomes é in UTF-8. Forms with non-hex digits, too few
    // digits or a capital X stay unchanged. Inline strings and str cells are decoded too.
    EXPECT_EQ(table.value().texts(0),
              (CellRow{"A\rB", "_x000D_", "\xC3\xA9\xC3\xA9", "_x00zz_ _x41_ _X0041_", "x\ny", "f\t"}));
}

TEST_F(Readers, XlsxCellsTooLongToBeNumbersAreMarkedNotKept) {
    // One 1 MB shared string in every cell of a column: marked in each, held nowhere.
    std::string path = MakeWith("long.xlsx", R"(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook %s><sheets><sheet name="a"/></sheets></workbook>' % ns)
    z.writestr('xl/sharedStrings.xml', '<sst %s><si><t>%s</t></si><si><t>%s</t></si></sst>'
               % (ns, 'A' * (1 << 20), 'B' * 256))
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData>%s</sheetData></worksheet>' % (ns,
               ''.join('<row r="%d"><c r="B%d" t="s"><v>0</v></c><c r="C%d" t="s"><v>1</v></c></row>' % (i, i, i)
                       for i in range(1, 1001))))
)");
    TableResult table = ReadXlsxFile(path);
    ASSERT_TRUE(table) << table.message();
    // Rows 1 to 1000 each have cells only in columns B and C.
    ASSERT_EQ(table.value().rowCount(), 1000u);
    // Row index 999 is the last row, and column 1 is B, which refers to the 1 MB string.
    const Cell* marked = table.value().find(999, 1);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->length, Cell::kNotKept);
    EXPECT_EQ(table.value().at(999, 2), std::string(256, 'B')) << "256 bytes are still kept";
    // Column A is counted even though every row starts at B, because the cell references place
    // cells by their column letter.
    EXPECT_EQ(table.value().columnCount(), 3u);
}

TEST_F(Readers, XlsFromXlwtKeepsTextsAndWholeNumbers) {
    // xlwt writes the same rows. The None cell is skipped, so it is absent from the file and must
    // read as empty.
    std::string path = MakeWith("book.xls", std::string("import sys, xlwt\n") + kRows + R"(
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("单号")
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None: ws.write(r, c, v)
wb.add_sheet("two").write(0, 0, "NOT-THIS-SHEET-1")
wb.save(sys.argv[1])
)");
    TableResult table = ReadXlsFile(path);
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(Column(table.value(), 1),
              (std::vector<std::string>{"运单号", "SF1402983736412", "773012345678901", "JT0012345678901"}));
    EXPECT_EQ(Column(table.value(), 0), (std::vector<std::string>{"序号", "1", "2", "3.5"}));
    EXPECT_EQ(Column(table.value(), 2), (std::vector<std::string>{"备注", "已发", "", "中文"}));
}

TEST_F(Readers, DamagedFilesGiveAReason) {
    const std::string notZip = folder_ + "/text.xlsx";
    std::ofstream(notZip) << "SF1402983736412\n";
    // A plain text file, a zip whose sheet XML stops mid-row, and a zip without a workbook must
    // each fail with a non-empty reason. The text file must also fail when read as .xls.
    const std::string cut = MakeWith("cut.xlsx", R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="a"/></sheets></workbook>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row><c t="s"><v>0</v></c>')
)");
    const std::string noWorkbook = MakeWith("other.xlsx", R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('word/document.xml', '<document/>')
)");
    for (const std::string& path : {notZip, cut, noWorkbook}) {
        TableResult table = ReadXlsxFile(path);
        EXPECT_FALSE(table) << path;
        EXPECT_FALSE(table.message().empty()) << path;
    }
    TableResult xls = ReadXlsFile(notZip);
    EXPECT_FALSE(xls);
    EXPECT_FALSE(xls.message().empty());
}

// Whole values print as plain digits, even 1e15 with its 16 digits. Fractions print in their
// shortest form, so 0.1 is not expanded to 0.1000000000000000055.
TEST(NumberCellText, WholeNumbersAsDigitsFractionsShortest) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {773012345678901.0, "773012345678901"},
        {1e15, "1000000000000000"},
        {0.0, "0"},
        {-42.0, "-42"},
        {3.5, "3.5"},
        {0.1, "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCellText(c.value), c.text) << c.value;
}

} // namespace
} // namespace readers
