/*
 * Tests the tool's record exports: the text record file in the program directory, the clipboard
 * copy commands and the spreadsheet export. Each test fills the list by dropping a numbers file
 * and running the batch. It then clicks the export button or calls a command handler directly, and
 * checks the caption, the clipboard or the file read back. Each test holds a lock across processes
 * and removes the record file and its temporary before and after, so tests in other processes
 * never see each other's files.
 */
#include "ToolFixture.h"

#include "app/ExportCommands.h"
#include "app/MainWindowIds.h"

#include "office/WorkbookReader.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "units/ListBoxLibrary.h"

#include <QApplication>
#include <QClipboard>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace app_testing {
namespace {

using namespace app::ids;

// The record file has one place, the program directory, which every test process shares:
// the tests that write it hold an exclusive lock on a file beside it.
class RecordFileLock {
public:
    // flock blocks until no other process holds the lock, and closing the descriptor releases it.
    // If the lock file cannot be opened, the test runs unlocked.
    RecordFileLock() : fd_(::open((app::RecordFilePath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~RecordFileLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RecordFileLock(const RecordFileLock&) = delete;
    RecordFileLock& operator=(const RecordFileLock&) = delete;

private:
    int fd_;
};

class Export : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        lock_ = std::make_unique<RecordFileLock>();
        // The files are removed only after the lock is held, so another process's test is not cut
        // off mid-write.
        RemoveRecordFiles();
    }
    void RemoveRecordFiles() {
        std::error_code ec;
        std::filesystem::remove(app::RecordFilePath(), ec);
        // remove_all is used because one test leaves a directory under the temporary name.
        std::filesystem::remove_all(app::RecordFilePath() + ".tmp", ec);
    }
    // Two rows: a number the service knows, and one whose connection it drops (empty trace).
    void FillTwoRows() {
        Drop(WriteFile("two.txt", "P1\r\nC2\r\n"));
        RunBatch();
    }
    void TearDown() override {
        RemoveRecordFiles();
        lock_.reset();
        ToolFixture::TearDown();
    }
    std::unique_ptr<RecordFileLock> lock_;
};

TEST_F(Export, TextRecordsAreFourGbkLinesPerRowAndReplaceTheOldFile) {
    std::ofstream(app::RecordFilePath(), std::ios::binary) << "old content that must go";
    FillTwoRows();
    ClickButton(kExportTextButton);
    EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！在软件目录的【快递查询记录.txt】");
    // Each row gives four CRLF lines: number, trace, company and a blank line. The dropped C2 row
    // has an empty trace and company.
    std::string expected = "快递单号：P1\r\n信息：" + SimTraceCell("P1") + "\r\n快递公司：" + SimCompany("P1") +
                           "\r\n\r\n快递单号：C2\r\n信息：\r\n快递公司：\r\n\r\n";
    EXPECT_EQ(ReadFileBytes(app::RecordFilePath()), rt::Utf8ToGbk(expected));

    // A second batch and export rewrite the file, so P1 from the first batch must be gone.
    Drop(WriteFile("one.txt", "P9\r\n"));
    RunBatch();
    ClickButton(kExportTextButton);
    EXPECT_EQ(rt::GbkToUtf8(ReadFileBytes(app::RecordFilePath())).find("P1"), std::string::npos);
}

TEST_F(Export, AnEmptyListWritesNothing) {
    ClickButton(kExportTextButton);
    EXPECT_FALSE(std::filesystem::exists(app::RecordFilePath()));
    EXPECT_EQ(CaptionUtf8(), "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
}

TEST_F(Export, AFailedTextExportSaysSoAndLeavesTheOldFileWhole) {
    std::ofstream(app::RecordFilePath(), std::ios::binary) << "older records";
    // The temporary file cannot be created where a folder of that name stands.
    std::filesystem::create_directory(app::RecordFilePath() + ".tmp");
    FillTwoRows();
    ClickButton(kExportTextButton);
    // The caption must start with the failure prefix and carry a reason after it.
    EXPECT_EQ(CaptionUtf8().rfind("保存记录失败：", 0), 0u) << CaptionUtf8();
    EXPECT_GT(CaptionUtf8().size(), std::string("保存记录失败：").size());
    EXPECT_EQ(ReadFileBytes(app::RecordFilePath()), "older records");
}

TEST_F(Export, CopyCommandsPutTheSelectedRowsCellsOnTheClipboard) {
    FillTwoRows();
    // Selects row 0, the P1 row, through the property gate.
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 0);
    struct Case {
        std::optional<int64_t> (*command)(std::span<const uint64_t>);
        std::string text;
        const char* caption;
    };
    const std::string number = "P1", trace = SimTraceCell("P1"), company = SimCompany("P1");
    const Case cases[] = {
        {app::OnCopyNumber, number, "已复制快递单号"},
        {app::OnCopyTrace, trace, "已复制快递信息"},
        {app::OnCopyCompany, company, "已复制快递公司"},
        {app::OnCopyNumberAndTrace, number + "  " + trace, "已复制单号和信息"},
        {app::OnCopyAll, number + "  " + trace + "  " + company, "已复制单号信息和公司"},
    };
    for (const Case& c : cases) {
        c.command({});
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.text) << c.caption;
        EXPECT_EQ(CaptionUtf8(), c.caption);
    }
}

TEST_F(Export, CopyWithoutASelectionCopiesOnlyTheSeparators) {
    FillTwoRows();
    // A selection of -1 selects no row, so OnCopyAll joins three empty cells with two-space
    // separators, giving four spaces.
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, static_cast<uint64_t>(-1));
    app::OnCopyAll({});
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "    ");
    EXPECT_EQ(CaptionUtf8(), "已复制单号信息和公司");
}

TEST_F(Export, SpreadsheetExportWritesTitlesRowsAndTheStatusColumnAsText) {
    FillTwoRows();
    std::string path = folder_ + "/records.xlsx";
    EXPECT_EQ(app::ExportSpreadsheet(path), "");
    office::testing::ReadBack book = office::testing::ReadWorkbook("xlsx", path);
    ASSERT_TRUE(book.ok()) << book.error;
    // Row 1 holds the titles, row 2 holds P1 and row 3 holds C2. The titles of columns A to D are
    // taken from the list's own column titles below.
    std::map<std::string, std::string> expected = {
        {"E1", "状态"}, {"E2", "已签收"}, {"E3", "查询失败"}, {"B2", "P1"}, {"C2", SimTraceCell("P1")}, {"B3", "C2"},
    };
    for (int32_t c = 0; c < 4; ++c)
        expected[std::string(1, static_cast<char>('A' + c)) + "1"] =
            rt::GbkToUtf8(units::call::GetColumnTitle(app::ids::ListRef(), c).view());
    std::map<std::string, const office::testing::Fact*> cells = book.cells(book.sheets().at(0));
    for (const auto& [ref, text] : expected) {
        ASSERT_TRUE(cells.count(ref)) << ref;
        EXPECT_EQ((*cells[ref])["value"], text) << ref;
        EXPECT_EQ((*cells[ref])["format"], "@") << ref;
    }
    EXPECT_FALSE(cells.count("F1")) << "one column after the list's";
    // Saving into a folder that does not exist must return a non-empty error.
    EXPECT_NE(app::ExportSpreadsheet(folder_ + "/missing/records.xls"), "");
}

} // namespace
} // namespace app_testing
