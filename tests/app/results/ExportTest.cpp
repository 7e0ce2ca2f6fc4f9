#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/results/ExportCommands.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"

#include "office/WorkbookReader.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <QApplication>
#include <QClipboard>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;

struct Row {
    std::string number, trace, company; // UTF-8
};

class Export : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The record file lives in the program directory: here, the test's own folder.
        SetProgramDirectory(folder_);
    }
    static void SetProgramDirectory(const std::string& folderUtf8) {
        rt::RuntimeApp& runtime = rt::RuntimeApp::Instance();
        runtime.programDirectory = rt::Utf8ToGbk(folderUtf8);
        runtime.programDirectorySlash = runtime.programDirectory + "/";
    }
    // The rows as a finished batch leaves them, written as the batch writes them.
    void Fill(const std::vector<Row>& rows) {
        std::vector<std::string> numbers;
        for (const Row& row : rows)
            numbers.push_back(rt::Utf8ToGbk(row.number));
        app::ReplaceNumbers(numbers);
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto r = static_cast<int32_t>(i);
            app::WriteRowCompany(r, rt::Utf8ToGbk(rows[i].company));
            app::RowAnswer answer;
            answer.trace = rt::Utf8ToGbk(rows[i].trace);
            answer.writesTrace = !rows[i].trace.empty();
            answer.status = rows[i].trace.empty() ? app::RowStatus::Failed : app::RowStatus::Signed;
            app::WriteRowAnswer(r, answer);
        }
        ASSERT_EQ(CellUtf8(0, 2), rows.front().trace);
    }
    // A number with its answer, and one whose connection was dropped (empty cells).
    void FillTwoRows() { Fill({{"P1", "2026-12-01 08:05:00  已签收", "sim1"}, {"C2", "", ""}}); }
};

TEST_F(Export, TextRecordsAreFourGbkLinesPerRowAndReplaceTheOldFile) {
    std::ofstream(app::RecordFilePath(), std::ios::binary) << "old content that must go";
    FillTwoRows();
    ClickButton(kExportTextButton);
    EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！在软件目录的【快递查询记录.txt】");
    EXPECT_EQ(app::RecordFilePath(), folder_ + "/快递查询记录.txt");
    std::string expected = "快递单号：P1\r\n信息：2026-12-01 08:05:00  已签收\r\n快递公司：sim1"
                           "\r\n\r\n快递单号：C2\r\n信息：\r\n快递公司：\r\n\r\n";
    EXPECT_EQ(ReadFileBytes(app::RecordFilePath()), rt::Utf8ToGbk(expected));

    Fill({{"P9", "", ""}});
    ClickButton(kExportTextButton);
    EXPECT_EQ(rt::GbkToUtf8(ReadFileBytes(app::RecordFilePath())).find("P1"), std::string::npos);
}

TEST_F(Export, AnEmptyListWritesNothing) {
    ClickButton(kExportTextButton);
    EXPECT_FALSE(std::filesystem::exists(app::RecordFilePath()));
    EXPECT_EQ(CaptionUtf8(), "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
}

TEST_F(Export, AFailedTextExportSaysWhyAndLeavesWhatStoodThere) {
    // A folder where the record file goes is not a file to replace.
    std::filesystem::create_directory(app::RecordFilePath());
    std::ofstream(app::RecordFilePath() + "/inside", std::ios::binary) << "kept";
    FillTwoRows();
    ClickButton(kExportTextButton);
    EXPECT_EQ(CaptionUtf8(), "保存记录失败：目标不是普通文件，不会替换它");
    EXPECT_EQ(ReadFileBytes(app::RecordFilePath() + "/inside"), "kept");
    std::filesystem::remove_all(app::RecordFilePath());
}

TEST_F(Export, TextExportReplacesOnlyARegularFileKeepingItsModeAndLinks) {
    FillTwoRows();
    const std::string records = rt::Utf8ToGbk("快递单号：P1\r\n信息：2026-12-01 08:05:00  已签收\r\n快递公司：sim1"
                                              "\r\n\r\n快递单号：C2\r\n信息：\r\n快递公司：\r\n\r\n");
    const std::string target = folder_ + "/records.txt";
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // The permissions of the replaced file stay; a planted link at the old fixed
    // temporary name is not followed.
    std::ofstream(target, std::ios::binary) << "older";
    ::chmod(target.c_str(), 0600);
    std::ofstream(folder_ + "/victim", std::ios::binary) << "victim";
    std::filesystem::create_symlink(folder_ + "/victim", target + ".tmp");
    EXPECT_EQ(app::ExportTextRecords(target).message(), "");
    EXPECT_EQ(ReadFileBytes(target), records);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFileBytes(folder_ + "/victim"), "victim");
    std::filesystem::remove(target + ".tmp");

    // A link is followed: the file it names gets the records, the link stays.
    const std::string link = folder_ + "/link.txt";
    std::filesystem::create_symlink(folder_ + "/victim", link);
    EXPECT_EQ(app::ExportTextRecords(link).message(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(folder_ + "/victim"), records);

    // What is not a regular file is never replaced; a missing folder is named as such.
    const std::string fifo = folder_ + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(app::ExportTextRecords(fifo).message(), "目标不是普通文件，不会替换它");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(app::ExportTextRecords(folder_ + "/missing/records.txt").message(), "目录不存在");
    EXPECT_EQ(entries(), (std::vector<std::string>{"fifo.txt", "link.txt", "records.txt", "victim"}))
        << "no temporary file is left";
}

TEST_F(Export, SpreadsheetCellsHoldTheirFirst32767CharactersAndLiteralText) {
    std::string longNumber = "L" + std::string(40000, '7');
    Drop(WriteFile("odd.txt", longNumber + "\r\n_x0043_\r\n"));
    std::string path = folder_ + "/cells.xlsx";
    EXPECT_EQ(app::ExportSpreadsheet(path).message(), "");
    office::testing::ReadBack read = office::testing::ReadWorkbook("xlsx", path);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto* longCell = read.cell("Sheet1", "B2");
    const auto* literal = read.cell("Sheet1", "B3");
    ASSERT_TRUE(longCell && literal);
    EXPECT_EQ((*longCell)["value"], longNumber.substr(0, 32767));
    // The format reads "_xHHHH_" as an escape: the literal text is stored with its
    // underscore escaped, so a spreadsheet program shows it as it was.
    office::testing::ProcessResult xml =
        office::testing::RunProcess({"python3", "-c",
                                     "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                     "print(''.join(z.read(n).decode() for n in z.namelist() if n.endswith('.xml')))",
                                     path});
    ASSERT_EQ(xml.exitCode, 0) << xml.err;
    EXPECT_NE(xml.out.find(">_x005F_x0043_<"), std::string::npos) << xml.out.substr(0, 400);
    (void)literal;
}

TEST_F(Export, WhenTheProgramFolderTakesNoFilesTheRecordsGoToTheDocumentsFolder) {
    FillTwoRows();
    // The worker binds its last DLL commands from the program folder as it ends: it must be
    // gone before that folder moves.
    ASSERT_TRUE(app::WaitForWorkers(std::chrono::seconds(20)));
    // A program folder that is gone takes no files for any user, the administrator too.
    std::string& programFolder = rt::RuntimeApp::Instance().programDirectory;
    const std::string designedFolder = programFolder;
    programFolder = folder_ + "/gone";
    const std::string home = folder_ + "/home";
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
    // The user's folders change for this export alone; later tests in the process keep theirs.
    const std::pair<const char*, std::string> changed[] = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
    std::vector<std::optional<std::string>> before;
    for (const auto& [name, value] : changed) {
        const char* old = std::getenv(name);
        before.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    ClickButton(kExportTextButton);
    programFolder = designedFolder;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i])
            ::setenv(changed[i].first, before[i]->c_str(), 1);
        else
            ::unsetenv(changed[i].first);
    }
    EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！在文档目录的【快递查询记录.txt】");
    EXPECT_EQ(rt::GbkToUtf8(ReadFileBytes(home + "/文档/快递查询记录.txt")).rfind("快递单号：P1\r\n", 0), 0u);
}

TEST_F(Export, CopyCommandsPutTheSelectedRowsCellsOnTheClipboard) {
    FillTwoRows();
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 0);
    struct Case {
        std::optional<int64_t> (*command)(std::span<const uint64_t>);
        std::string text;
        const char* caption;
    };
    const std::string number = "P1", trace = "2026-12-01 08:05:00  已签收", company = "sim1";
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

TEST_F(Export, CopyWithoutASelectionCopiesNothingAndSaysSo) {
    FillTwoRows();
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, static_cast<uint64_t>(-1));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    app::OnCopyAll({});
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
    EXPECT_EQ(CaptionUtf8(), "没有选中的行，没有复制，剪贴板保持原样");
}

TEST_F(Export, SpreadsheetExportWritesTitlesRowsAndTheStatusAndDaysColumnsAsText) {
    // A batch gives the rows their statuses: P1 is answered, C2's connection is dropped. Its
    // DLL commands bind from the program directory, where the modules are.
    SetProgramDirectory(testing_support::ProgramDirectory());
    Drop(WriteFile("two.txt", "P1\r\nC2\r\n"));
    RunBatch();
    ASSERT_TRUE(SettleWorkers());
    SetProgramDirectory(folder_);
    const std::string path = folder_ + "/records.xlsx";
    ASSERT_EQ(app::ExportSpreadsheet(path).message(), "");
    office::testing::ReadBack book = office::testing::ReadWorkbook("xlsx", path);
    ASSERT_TRUE(book.ok()) << book.error;
    // Every written cell is a text cell; the empty ones are written too but hold nothing.
    // The fifth column is each row's status, the sixth the whole days since its latest
    // trace entry (hours at the pinned now; none without a trace).
    const std::vector<std::vector<std::string>> expected = {
        {"编号", "单号", "地点和跟踪进度", "快递公司", "状态", "停滞天数"},
        {"1", "P1", SimTraceCell("P1"), SimCompany("P1"), "已签收", "0"},
        {"2", "C2", "", "", "查询失败", ""},
    };
    std::map<std::string, const office::testing::Fact*> cells = book.cells("Sheet1");
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t c = 0; c < expected[r].size(); ++c) {
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            const std::string& text = expected[r][c];
            SCOPED_TRACE(ref);
            auto found = cells.find(ref);
            ASSERT_NE(found, cells.end());
            EXPECT_EQ((*found->second)["format"], "@");
            EXPECT_EQ((*found->second)["type"], text.empty() ? "empty" : "text");
            EXPECT_EQ((*found->second)["value"], text);
            cells.erase(found);
        }
    }
    EXPECT_TRUE(cells.empty()) << cells.size() << " cells more than the list holds";

    EXPECT_NE(app::ExportSpreadsheet(folder_ + "/missing/records.xls").message(), "");
}

} // namespace
} // namespace app_testing
