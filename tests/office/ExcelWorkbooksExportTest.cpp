// The tool's export written through the workbook unit, cell by cell, and read
// back by readers we did not write (openpyxl for .xlsx, xlrd for .xls); and
// the save's outcome as the tool sees it.

#include "WorkbookReader.h"
#include "testbed/ExcelProgram.h"

#include "office/ExcelLibrary.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace office::testing {

using namespace testbed;
namespace {

using Table = std::vector<std::vector<std::string>>;

// Column titles and two rows, in UTF-8. The second column has leading zeros that must survive as
// text, and the second row has an empty third cell.
const std::vector<std::string> kTitles = {"编号", "单号", "地点和跟踪进度", "快递公司"};
const Table kTwoRows = {
    {"1", "0012345678", "2024-01-02 10:30  【上海市】已签收，签收人：本人", "zhongtong"},
    {"2", "000987", "", "yuantong"},
};

// Converts each string to GBK, the encoding the tool hands to the unit. Values read back are
// compared against the UTF-8 originals.
std::vector<std::string> Gbk(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const std::string& s : utf8)
        out.push_back(rt::Utf8ToGbk(s));
    return out;
}

Table Gbk(const Table& utf8) {
    Table out;
    for (const auto& row : utf8)
        out.push_back(Gbk(row));
    return out;
}

// Turns a zero-based row and column into an A1 address with a single-letter column, which covers
// the four columns here; (0, 2) gives C1.
std::string Address(size_t row, size_t col) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
}

// Runs each test once per extension, xlsx and xls. file() builds a path in the temp folder with
// that extension.
class ExcelExport : public ::testing::TestWithParam<std::string> {
protected:
    std::filesystem::path file(const std::string& stemUtf8) const { return dir / (stemUtf8 + "." + GetParam()); }

    ExcelProgram p;
    TempDir dir;
};

TEST_P(ExcelExport, TwoRowsReadBackAsTextWithTheTitlesAboveThem) {
    // A Chinese file name: GBK at the unit, UTF-8 on disk.
    const std::filesystem::path path = file("快递记录");
    // ExportSheet answers an empty string on success. The path is passed in GBK.
    ASSERT_EQ(ExportSheet(p, Gbk(kTitles), Gbk(kTwoRows), rt::Utf8ToGbk(path.string())), "");
    ReadBack book = ReadWorkbook(GetParam(), path);
    ASSERT_TRUE(book.ok()) << book.error;
    ASSERT_EQ(book.sheets(), std::vector<std::string>{"Sheet1"});

    Table expected = {kTitles};
    expected.insert(expected.end(), kTwoRows.begin(), kTwoRows.end());
    std::map<std::string, const Fact*> cells = book.cells("Sheet1");
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t c = 0; c < expected[r].size(); ++c) {
            SCOPED_TRACE(Address(r, c));
            auto found = cells.find(Address(r, c));
            ASSERT_NE(found, cells.end());
            const Fact& cell = *found->second;
            // Every written cell carries the text format "@", titles and empty cells included.
            EXPECT_EQ(cell["format"], "@");
            if (expected[r][c].empty()) {
                EXPECT_EQ(cell["type"], "empty");
            } else {
                EXPECT_EQ(cell["type"], "text");
                EXPECT_EQ(cell["value"], expected[r][c]);
            }
            cells.erase(found);
        }
    }
    // Each checked cell is erased, so whatever is left was written beyond the table.
    EXPECT_TRUE(cells.empty()) << cells.size() << " cells more than written";

    // Auto-fit after every cell: each column as wide as its widest text.
    std::optional<double> sequence = book.width("Sheet1", 0);
    std::optional<double> trace = book.width("Sheet1", 2);
    ASSERT_TRUE(sequence && trace);
    // Column C holds the long tracking text and column A single digits, so C must be more than
    // twice as wide.
    EXPECT_GT(*trace, 2 * *sequence);
}

TEST_P(ExcelExport, AnEmptyListSavesAnEmptyFirstSheet) {
    const std::filesystem::path path = file("empty");
    // With no rows, not even the titles are written; only an empty Sheet1 is saved.
    ASSERT_EQ(ExportSheet(p, Gbk(kTitles), {}, path.string()), "");
    ReadBack book = ReadWorkbook(GetParam(), path);
    ASSERT_TRUE(book.ok()) << book.error;
    EXPECT_EQ(book.sheets(), std::vector<std::string>{"Sheet1"});
    EXPECT_TRUE(book.all("cell", "Sheet1").empty());
}

TEST_P(ExcelExport, AFailedSaveKeepsItsReasonForTheCaller) {
    ASSERT_TRUE(call::CreateApplication(p.app()));
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    // Before any save the error reads kNotSavedYet, which differs from both success ("") and a
    // failure message.
    EXPECT_EQ(LastSaveError(p.books()), kNotSavedYet);

    const std::filesystem::path missing = dir / "no such folder" / ("list." + GetParam());
    call::SaveSheetAs(p.books(), missing.c_str());
    std::string error = LastSaveError(p.books());
    EXPECT_NE(error, "");
    EXPECT_NE(error, kNotSavedYet);
    // The error names the missing folder.
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Kept past the release, where the export reads it.
    call::ReleaseWorkbook(p.books());
    EXPECT_EQ(LastSaveError(p.books()), error);

    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    call::SaveSheetAs(p.books(), file("saved").c_str());
    // A successful save resets the error to empty.
    EXPECT_EQ(LastSaveError(p.books()), "");
    EXPECT_TRUE(std::filesystem::exists(file("saved")));
}

// Test names end in the format parameter, xlsx or xls.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelExport, ::testing::Values("xlsx", "xls"),
                         [](const auto& test) { return test.param; });

} // namespace
} // namespace office::testing
