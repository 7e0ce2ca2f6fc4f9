// Hostile or unlucky input to the headless run, by area: outputs that are the inputs,
// settings that cannot be used, names the file system holds but the tool cannot carry,
// and small files that describe huge sheets. Each case checks the exit code, the reason
// and that every file the user had is byte for byte as it was.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "app/results/ExportCommands.h"
#include "support/ProgramRun.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOutcome;
using testing_support::ProgramRun;

class HeadlessHostileInput : public HeadlessFixture {
protected:
    // Every regular file under the test's folders, by path; links and FIFOs by what they are.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& root : {folder_, config_})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                const std::string path = entry.path().string();
                if (entry.is_symlink())
                    files[path] = "link to " + std::filesystem::read_symlink(entry.path()).string();
                else if (entry.is_regular_file())
                    files[path] = ReadFileBytes(path);
                else if (!entry.is_directory())
                    files[path] = "special";
            }
        return files;
    }

    // Runs the case and checks what every refused run must leave: the exit code, the
    // reason on standard error, nothing on standard output and every file as it was.
    ProgramOutcome Refused(const std::string& what, const std::vector<std::string>& arguments,
                           const std::string& service, const std::string& reason,
                           const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        const auto before = Snapshot();
        ProgramRun run;
        run.timeout = 60s;
        ProgramOutcome result = Run(arguments, service, run, extra);
        EXPECT_EQ(result.exitCode, 2) << what << ": " << result.stderrText;
        EXPECT_NE(result.stderrText.find(reason), std::string::npos) << what << ": " << result.stderrText;
        EXPECT_EQ(OutputLines(result.stderrText).size(), 1u) << what << ": " << result.stderrText;
        EXPECT_EQ(result.stdoutText, "") << what;
        EXPECT_EQ(Snapshot(), before) << what;
        return result;
    }
};

TEST_F(HeadlessHostileInput, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // Sniffed by its content, so a text of numbers may bear a workbook's name.
    const std::string orders = Write("orders.xlsx", "SF1402983736412\r\n");
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    std::filesystem::create_symlink(numbers, Path("link.txt"));
    std::filesystem::create_hard_link(numbers, Path("hard.txt"));
    std::filesystem::create_directory(folder_ / "sub");
    const std::string kReason = "是读入单号的文件";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"--xlsx over the workbook read", {"--batch", orders, "--xlsx", orders}},
        {"--txt over the numbers read", {"--batch", numbers, "--txt", numbers}},
        {"--txt through a link to them", {"--batch", numbers, "--txt", Path("link.txt")}},
        {"--txt as another hard link of them", {"--batch", numbers, "--txt", Path("hard.txt")}},
        {"--xlsx by a longer way round", {"--batch", numbers, orders, "--xlsx", Path("sub/../orders.xlsx")}},
        {"read through the link, written by name", {"--batch", Path("link.txt"), "--txt", numbers}},
    };
    for (const Case& c : cases)
        Refused(c.what, c.arguments, sim.address(), kReason);
}

TEST_F(HeadlessHostileInput, AReplacedRecordFileKeepsItsGroupAndSaysItsOtherLinksKeepTheOldContent) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    const std::string records = Write("records.txt", "older records");
    std::filesystem::create_hard_link(records, Path("shared.txt"));
    ASSERT_EQ(::chmod(records.c_str(), 0664), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(records.c_str(), 65534, 4242), 0);
    }
    ProgramOutcome result = Run({"--batch", numbers, "--txt", records}, sim.address());
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    EXPECT_EQ(result.stderrText, "parcelq: " + records + ": 原文件另有 1 个硬链接，它们仍是旧内容\n");
    EXPECT_EQ(ReadFileBytes(Path("shared.txt")), "older records");
    EXPECT_NE(ReadFileBytes(records).find("YT2024120100001"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(records.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 4242u);
    }
}

TEST(SpreadsheetExport, AListPastTheLastRowOfTheSheetIsRefusedWhole) {
    struct Case {
        const char* file;
        int64_t rows;
        bool fits;
    };
    const Case cases[] = {
        {"a.xlsx", 1'048'575, true}, {"a.xlsx", 1'048'576, false}, {"a.XLSX", 1'048'600, false},
        {"a.xls", 65'535, true},     {"a.XLS", 65'536, false},
    };
    for (const Case& c : cases) {
        rt::Status fits = app::CheckSheetLimit(c.file, c.rows);
        EXPECT_EQ(fits.ok(), c.fits) << c.file << " " << c.rows << ": " << fits.message();
    }
    EXPECT_EQ(app::CheckSheetLimit("a.xlsx", 1'048'600).message(),
              "共 1048600 行，加上标题行超过 .xlsx 工作表的上限（1048576 行），未导出");
}

TEST_F(HeadlessHostileInput, BadSettingsAreRefusedWithTheReason) {
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    const std::string records = Write("records.txt", "older records");
    const std::vector<std::string> arguments = {"--batch", numbers, "--txt", records};
    // The stored address, with the variable unset, is checked as the variable is.
    for (const char* stored : {"evil host/x", "127.0.0.1:0", "http://127.0.0.1:7878"}) {
        StoreSettings("rate=0\nservice=" + std::string(stored) + "\n");
        Refused(stored, arguments, "", "设置中的服务地址无效");
    }
    StoreSettings("rate=0\n");
    for (const char* deadline : {"abc", "-5", "0", "1e3", "", "3600001", "99999999999999999999"})
        Refused(std::string("deadline ") + deadline, arguments, "127.0.0.1:1",
                "PARCELQ_REQUEST_DEADLINE_MS 设置无效（“" + std::string(deadline) + "”）：须为 1 到 3600000 之间的整数",
                {{"PARCELQ_REQUEST_DEADLINE_MS", deadline}});
}

TEST_F(HeadlessHostileInput, AHistoryAddressHoldingAPasswordIsRefusedBeforeAnythingIsAsked) {
    // The log lies outside the snapshot's folders: the refused runs must leave it empty.
    const std::string log = (folder_.parent_path() / "requests.log").string();
    testing_support::TrackingSim sim({"--log", log});
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    const std::string records = Write("records.txt", "older records");
    const std::string withPassword = "postgresql://clerk:secret@127.0.0.1/parcels";
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"--history", "rate=0\n", {"--batch", numbers, "--txt", records, "--history", withPassword}},
        {"the setting", "rate=0\nhistory=" + withPassword + "\n", {"--batch", numbers, "--txt", records}},
        {"the setting, resumed", "rate=0\nhistory=" + withPassword + "\n", {"--resume", "--txt", records}},
        {"--trace", "rate=0\n", {"--trace", "YT2024120100001", "--history", withPassword}},
    };
    for (const Case& c : cases) {
        StoreSettings(c.settings);
        ProgramOutcome result = Refused(c.what, c.arguments, sim.address(), "历史数据库地址中不能含密码");
        EXPECT_EQ(result.stderrText.find("secret"), std::string::npos) << c.what << ": " << result.stderrText;
    }
    std::ifstream requests(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(requests), {}), "");
}

TEST_F(HeadlessHostileInput, NamesTheToolCannotCarryAreRefusedNeverReplaced) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    // A name unpacked from an archive made on a Chinese system: 单号.txt in GBK.
    const std::string gbkNamed = Write("\xB5\xA5\xBA\xC5.txt", "SF1402983736412\n");
    Write("sheet\xEF\xBF\xBD.xlsx", "what the wrong name would replace");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"an empty file after the first", {"--batch", numbers, ""}, "文件名为空"},
        {"a GBK-named numbers file", {"--batch", gbkNamed}, "\\xb5\\xa5\\xba\\xc5.txt：文件名不是 UTF-8 编码"},
        {"a Latin-1 spreadsheet name", {"--batch", numbers, "--xlsx", Path("sheet\xE9.xlsx")}, "文件名不是 UTF-8"},
        {"a Latin-1 record name", {"--batch", numbers, "--txt", Path("r\xE9.txt")}, "文件名不是 UTF-8"},
    };
    for (const Case& c : cases)
        Refused(c.what, c.arguments, sim.address(), c.reason);

    // A relative path after the working folder was deleted: the shell enters the folder,
    // removes it and starts the program there.
    const std::filesystem::path gone = folder_.parent_path() / "gone";
    std::filesystem::create_directory(gone);
    const auto before = Snapshot();
    ProgramOutcome result = testing_support::RunProgram(
        "/bin/sh",
        {"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" --batch \"$3\" --txt records.txt", "sh", gone.string(),
         testing_support::ProgramDirectory() + "/parcelq", numbers},
        {{"PARCEL_SERVICE", sim.address()}, {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", config_.string()}},
        ProgramRun{});
    EXPECT_EQ(result.exitCode, 2) << result.stderrText;
    EXPECT_EQ(result.stderrText, "parcelq: records.txt：当前文件夹已不存在，请使用完整路径\n");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HeadlessHostileInput, ConfigurationFilesThatAreNotRegularFilesAreSkippedAndSaidOnce) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    const std::filesystem::path settings = config_ / "parcelq" / "parcelq.ini";
    const std::filesystem::path keywords = config_ / "parcelq" / "status-keywords.txt";
    auto runOnce = [&](const std::string& what, const std::string& said) {
        ProgramRun run;
        run.timeout = 60s; // a start held by a FIFO ends here
        ProgramOutcome result = Run({"--batch", numbers, "--txt", Path("records.txt")}, sim.address(), run);
        EXPECT_FALSE(result.timedOut) << what;
        EXPECT_EQ(result.exitCode, 0) << what << ": " << result.stderrText;
        EXPECT_EQ(result.stderrText, said) << what;
        EXPECT_EQ(OutputLines(result.stdoutText).size(), 2u) << what << ": " << result.stdoutText;
    };

    std::filesystem::remove(settings);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    runOnce("settings as a FIFO", "parcelq: " + settings.string() + " 不是普通文件，设置未读取\n");
    std::filesystem::remove(settings);
    StoreSettings("rate=0\n" + std::string(1024 * 1024, '#') + "\n");
    runOnce("settings over the cap", "parcelq: " + settings.string() + " 超过 1 MB，设置未读取\n");
    StoreSettings("rate=0\n");

    const std::string ignored = "parcelq: " + keywords.string();
    ASSERT_EQ(::mkfifo(keywords.c_str(), 0600), 0);
    runOnce("keywords as a FIFO", ignored + ": 不是普通文件，已忽略\n");
    std::filesystem::remove(keywords);
    std::filesystem::create_symlink("/dev/zero", keywords);
    runOnce("keywords linked to an endless device", ignored + ": 不是普通文件，已忽略\n");
    std::filesystem::remove(keywords);
    std::ofstream(keywords, std::ios::binary) << "[异常]\n" << std::string(1024 * 1024, '#') << "\n";
    runOnce("keywords over the cap", ignored + ": 超过 1 MB，已忽略\n");
    // A lone lead byte would match the first byte of many characters.
    std::ofstream(keywords, std::ios::binary | std::ios::trunc) << "[已签收]\n\xE5\n[异常]\n转寄\n";
    runOnce("a keyword that is not UTF-8", ignored + ":2: 不是 UTF-8 文本，已忽略\n");
}

TEST_F(HeadlessHostileInput, StandardOutputThatCannotBeWrittenFailsTheRun) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("nums.txt", "YT2024120100001\n");
    ProgramOutcome result = testing_support::RunProgram(
        "/bin/sh",
        {"-c", "exec \"$0\" \"$@\" > /dev/full", testing_support::ProgramDirectory() + "/parcelq", "--batch", numbers,
         "--txt", Path("records.txt")},
        {{"PARCEL_SERVICE", sim.address()}, {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", config_.string()}},
        ProgramRun{});
    EXPECT_EQ(result.exitCode, 1) << result.stderrText;
    EXPECT_NE(result.stderrText.find("parcelq: 无法写出结果到标准输出："), std::string::npos) << result.stderrText;
}

// Small files that describe huge sheets. Each is loaded under a cap on the program's
// resident memory, so a regression is killed and fails here instead of taking the
// machine down; a load may cost a few hundred MB beyond an ordinary run, no more.
TEST_F(HeadlessHostileInput, FilesThatExpandInMemoryStayWithinTheCap) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // The sanitizer build holds freed blocks in a quarantine of up to 256 MB, resident
    // memory that is none of the program's; it is kept small for these runs.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::vector<std::pair<std::string, std::string>> sanitizer = {
        {"ASAN_OPTIONS", std::string(inherited ? inherited : "") + ":quarantine_size_mb=8"}};
    ProgramRun watched;
    watched.memoryCapKb = 4L << 20;
    watched.timeout = 300s;
    ProgramOutcome ordinary =
        Run({"--batch", Write("one.txt", "YT2024120100001\n")}, sim.address(), watched, sanitizer);
    ASSERT_EQ(ordinary.exitCode, 0) << ordinary.stderrText;
    ASSERT_GT(ordinary.programPeakKb, 0);
    constexpr long kAllowanceKb = 256 * 1024;
    const long capKb = ordinary.programPeakKb + kAllowanceKb;

    // The workbooks are laid out by python3's zipfile: a minimal package whose sheet is
    // written row by row.
    auto workbook = [&](const std::string& name, const std::string& sharedStrings, const std::string& rows) {
        const std::string script = R"(
import sys, zipfile
path, shared, rows = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/workbook.xml", '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="S" sheetId="1"/></sheets></workbook>')
    z.writestr("xl/sharedStrings.xml", '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + eval(shared) + '</sst>')
    z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + eval(rows) + '</sheetData></worksheet>')
)";
        const std::string path = Path(name);
        auto made = testing_support::RunProgram("/usr/bin/python3", {"-c", script, path, sharedStrings, rows});
        EXPECT_EQ(made.exitCode, 0) << made.stderrText;
        return path;
    };
    const std::string oneLongString =
        workbook("long.xlsx", R"('<si><t>' + 'A' * (1 << 20) + '</t></si>')",
                 R"(''.join('<row r="%d"><c r="A%d" t="s"><v>0</v></c></row>' % (i, i) for i in range(1, 20001)))");
    const std::string lastColumn = workbook(
        "xfd.xlsx", "''",
        R"('<row r="1"><c r="A1" t="inlineStr"><is><t>单号</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>YT2024120100001</t></is></c></row>' + ''.join('<row r="%d"><c r="XFD%d" t="inlineStr"><is><t>x</t></is></c></row>' % (i, i) for i in range(3, 20003)))");
    std::string wide = "单号";
    for (int i = 0; i < 100; ++i)
        wide += ",t";
    wide += "\nYT2024120100001\n";
    while (wide.size() < (8u << 20)) {
        for (int i = 0; i < 100; ++i)
            wide += "x,";
        wide += "\n";
    }
    const std::string wideCsv = Write("wide.csv", wide);
    const std::string emptyLines = Write("empty-lines.txt", std::string(6'000'000, '\n'));

    struct Case {
        const char* what;
        std::string file;
        int exitCode;
        std::string said; // the start of standard error
    };
    const Case cases[] = {
        {"a 1 MB shared string in 20,000 cells", oneLongString, 2,
         "parcelq: 无法载入【long.xlsx】：第 2 行的单号超过 256 字节，不是单号"},
        {"20,000 cells in the last column", lastColumn, 0, ""},
        {"8 MB of wide rows", wideCsv, 0, ""},
        {"6 million empty lines", emptyLines, 2, "parcelq: 无法载入【empty-lines.txt】：超过 1048575 行"},
    };
    for (const Case& c : cases) {
        const auto before = Snapshot();
        ProgramRun run = watched;
        run.memoryCapKb = capKb;
        ProgramOutcome result = Run({"--batch", c.file}, sim.address(), run, sanitizer);
        EXPECT_FALSE(result.memoryCapped) << c.what << ": killed past " << capKb << " KB";
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.stderrText;
        EXPECT_EQ(result.stderrText.rfind(c.said, 0), 0u) << c.what << ": " << result.stderrText;
        EXPECT_LT(result.programPeakKb, capKb) << c.what;
        std::printf("%s: peak %ld KB, an ordinary run %ld KB\n", c.what, result.programPeakKb, ordinary.programPeakKb);
        EXPECT_EQ(Snapshot(), before) << c.what;
        if (c.exitCode == 0) {
            EXPECT_NE(result.stdoutText.find("\tYT2024120100001\t"), std::string::npos) << c.what;
        }
    }
}

} // namespace
} // namespace app_testing
