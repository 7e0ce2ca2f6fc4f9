// The program run for scripts: parcelq --batch FILE against the stand-in service, as a
// separate process, with its printed rows, its record file and its exit code.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"
#include "support/ChildProcess.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using testing_support::ProgramResult;

// Uses the headless fixture unchanged: every test here runs parcelq as a child process through
// Run.
class Headless : public HeadlessFixture {};

TEST_F(Headless, BatchPrintsEveryRowAndWritesTheExportsAskedFor) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // More rows than one write of the record file takes, so that its writes join up.
    std::string numbers;
    std::vector<std::string> expectedRows;
    // Numbers H1001 to H1300. Each expected row holds the position, the number, the trace cell,
    // the company, the signed status, an empty reason and 0 as its seventh field.
    for (int i = 1; i <= 300; ++i) {
        std::string number = "H" + std::to_string(1000 + i);
        numbers += number + "\r\n";
        expectedRows.push_back(std::to_string(i) + "\t" + number + "\t" + SimTraceCell(number) + "\t" +
                               SimCompany(number) + "\t已签收\t\t0");
    }
    std::string txt = (folder_ / "records.txt").string();
    std::string xlsx = (folder_ / "rows.xlsx").string();
    // Both exports are asked for in the same run, so that the printed rows, the record file and
    // the spreadsheet can be checked together.
    ProgramResult result = Run({"--batch", Write("numbers.txt", numbers), "--txt", txt, "--xlsx", xlsx}, sim.address());

    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    std::vector<std::string> lines = OutputLines(result.stdoutText);
    ASSERT_EQ(lines.size(), expectedRows.size() + 1) << result.stdoutText;
    // The first line is the summary, and the rows follow it in the order of the file.
    EXPECT_EQ(lines[0].rfind("查询完毕", 0), 0u) << lines[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expectedRows);

    // The record file is read as GBK and turned into UTF-8 before comparing. Records are separated
    // by a blank line ("\r\n\r\n"), so the first record is cut at the first separator, and the
    // last one runs from its label to the end, separator included.
    std::string records = rt::GbkToUtf8(ReadFileBytes(txt));
    EXPECT_EQ(records.substr(0, records.find("\r\n\r\n")),
              "快递单号：H1001\r\n信息：" + SimTraceCell("H1001") + "\r\n快递公司：" + SimCompany("H1001"));
    EXPECT_EQ(records.substr(records.rfind("快递单号：")), "快递单号：H1300\r\n信息：" + SimTraceCell("H1300") +
                                                               "\r\n快递公司：" + SimCompany("H1300") + "\r\n\r\n");
    size_t recordCount = 0;
    // Counts the record labels, moving one byte past each hit, so 300 numbers must give 300
    // records.
    for (size_t at = records.find("快递单号："); at != std::string::npos; at = records.find("快递单号：", at + 1))
        ++recordCount;
    EXPECT_EQ(recordCount, 300u);
    // The spreadsheet is checked only for being written and not empty.
    EXPECT_GT(std::filesystem::file_size(xlsx), 0u);
}

TEST_F(Headless, EveryRowPrintsItsStatusAndReasonAndAFailedRowFailsTheRun) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string unknownCompany = "查不到这个单号所属的快递公司";
    struct Row {
        std::string number;
        std::string status;
        std::string reason;
        std::string printed = {}; // the number as printed, when it is not the line's text
    };
    // The reason "?" accepts any text that is not empty; printed is set only when the printed
    // number differs from the line, as with the byte 0x81, which is printed as "?".
    const std::vector<Row> rows = {
        {"A1", "已签收", ""},
        {"G1", "派送中", ""},
        {"T1", "运输中", ""},
        {"L1", "已揽收", ""},
        {"R1", "异常", ""},
        {"M1", "无记录", unknownCompany},
        {"N1", "无记录", unknownCompany},
        {"", "空单号", ""},
        {"F1", "查询失败", "服务内部出错 (HTTP 500)"},
        {"C1", "查询失败", "?"},                                 // the words of the dropped connection's error
        {"B\x81", "查询失败", "单号无法原样读取，未查询", "B?"}, // a line not held exactly is not sent
    };
    std::string numbers;
    for (const Row& row : rows)
        numbers += row.number + "\r\n";
    const std::string file = Write("every.txt", numbers);
    const std::string txt = (folder_ / "r.txt").string();

    // Each row is split on tabs and padded to six fields, because getline yields nothing for an
    // empty last field; the summary must name the failure count as " 失败【N】".
    auto check = [&](const ProgramResult& result, const std::vector<Row>& expected, const std::string& failed) {
        EXPECT_EQ(result.exitCode, 1) << result.stderrText;
        std::vector<std::string> lines = OutputLines(result.stdoutText);
        ASSERT_EQ(lines.size(), expected.size() + 1) << result.stdoutText;
        EXPECT_NE(lines[0].find(" 失败【" + failed + "】"), std::string::npos) << lines[0];
        for (size_t i = 0; i < expected.size(); ++i) {
            std::vector<std::string> fields;
            std::istringstream line(lines[i + 1]);
            for (std::string field; std::getline(line, field, '\t');)
                fields.push_back(field);
            fields.resize(6);
            EXPECT_EQ(fields[1], expected[i].printed.empty() ? expected[i].number : expected[i].printed);
            EXPECT_EQ(fields[4], expected[i].status) << lines[i + 1];
            if (expected[i].reason == "?")
                EXPECT_FALSE(fields[5].empty()) << lines[i + 1];
            else
                EXPECT_EQ(fields[5], expected[i].reason) << lines[i + 1];
        }
    };
    // Of the 11 rows, only the three with status 查询失败 count as failed, so the summary says 3 and
    // the run exits with 1.
    check(Run({"--batch", file, "--txt", txt}, sim.address()), rows, "3");

    // A keyword of the user's own makes the parcel that left for the Shanghai centre one to look at;
    // the service has seen F1 before and answers it now.
    std::ofstream(config_ / "parcelq" / "status-keywords.txt", std::ios::binary) << "[异常]\n上海转运中心\n";
    std::vector<Row> withKeyword = rows;
    withKeyword[2].status = "异常";
    // Index 8 is the F1 row: answered now, it leaves two failed rows (C1 and B\x81), so the
    // summary says 2.
    withKeyword[8] = {"F1", "已签收", ""};
    check(Run({"--batch", file, "--txt", txt}, sim.address()), withKeyword, "2");
}

TEST_F(Headless, AnUnreachableServiceLeavesTheCellsEmptyAndEndsWithOne) {
    // A port nothing listens on: the stand-in is started and stopped to find one.
    std::string address;
    {
        testing_support::TrackingSim sim;
        ASSERT_TRUE(sim.running()) << sim.error();
        // Only the address is kept; the service stops when sim leaves the block.
        address = sim.address();
    }
    ProgramResult result =
        Run({"--batch", Write("two.txt", "A1\nB2\n"), "--txt", (folder_ / "r.txt").string()}, address);
    ASSERT_EQ(result.exitCode, 1) << result.stderrText;
    std::vector<std::string> lines = OutputLines(result.stdoutText);
    ASSERT_EQ(lines.size(), 3u) << result.stdoutText;
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::string(" 失败【2】").size()), " 失败【2】");
    // With no answer, the trace and company cells stay empty, so the number is followed directly
    // by two tabs and the failed status.
    EXPECT_EQ(lines[1].rfind("1\tA1\t\t\t查询失败\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2\tB2\t\t\t查询失败\t", 0), 0u) << lines[2];
}

// On a terminal, standard error gets one line rewritten in place ("\r" line, erase to the
// end) at most four times a second, cleared at the end; the closing message follows it.
TEST_F(Headless, ATerminalSeesOneProgressLineRewrittenInPlace) {
    testing_support::TrackingSim sim({"--delay-ms", "100"});
    ASSERT_TRUE(sim.running()) << sim.error();
    // Each request takes 100 ms and only one query runs at a time, so the run lasts long enough
    // for several progress updates.
    StoreSettings("parallel=1\n");
    testing_support::ProgramRun onTerminal;
    onTerminal.stderrTerminal = true;
    const auto started = std::chrono::steady_clock::now();
    // Eight numbers, two 100 ms requests each, one at a time: at least 1.6 s.
    ProgramResult result =
        Run({"--batch", Write("eight.txt", "A1\nA2\nA3\nC4\nA5\nA6\nA7\nA8\n"), "--txt", Path("r.txt")}, sim.address(),
            onTerminal);
    // The run's wall time sets the upper bound on the number of updates checked below.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(result.exitCode, 1) << result.stderrText;
    const std::string clear = "\r\x1b[K";
    const std::string closing = "parcelq: 1 个单号没有查到结果\n";
    const std::string& err = result.stderrText;
    // The text must at least hold the final clear and the closing message, so the substr below
    // stays within range.
    ASSERT_GE(err.size(), clear.size() + closing.size()) << err;
    EXPECT_EQ(err.substr(err.size() - closing.size()), closing) << err;
    std::vector<std::string> shown; // each "\r" line "\x1b[K" in turn
    // Each '\r' is taken up to the next "\x1b[K" as one shown line; continuing from that erase
    // code means the closing message after the last clear adds nothing.
    for (size_t at = 0; (at = err.find('\r', at)) != std::string::npos;) {
        size_t end = err.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos) << err;
        shown.push_back(err.substr(at + 1, end - at - 1));
        at = end;
    }
    // At least one update while the batch ran, the final "8/8 失败 1" and the empty line that clears
    // it.
    ASSERT_GE(shown.size(), 3u) << err;
    EXPECT_EQ(shown.back(), "") << "the line is cleared at the end";
    EXPECT_EQ(shown[shown.size() - 2], "8/8 失败 1");
    // Some line before the last two must be neither a "0/8" start nor the final count; this shows
    // that progress was drawn while the rows were still being answered.
    EXPECT_NE(std::find_if(shown.begin(), shown.end() - 2,
                           [](const std::string& line) { return line.rfind("0/8", 0) != 0 && line != "8/8 失败 1"; }),
              shown.end() - 2)
        << "no line while the batch ran: " << err;
    // The updates of the run plus the last two.
    EXPECT_LE(shown.size(), static_cast<size_t>(seconds * 4) + 3) << err;

    // Not a terminal: nothing but the closing message.
    ProgramResult piped = Run({"--batch", Path("eight.txt"), "--txt", Path("r.txt")}, sim.address());
    EXPECT_EQ(piped.stderrText, closing);
}

TEST_F(Headless, AnEmptyFileIsRefusedWithoutARecordFile) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    std::string txt = (folder_ / "none.txt").string();
    // An empty input ends with 2, prints no rows and creates no record file.
    ProgramResult result = Run({"--batch", Write("empty.txt", ""), "--txt", txt}, sim.address());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.stderrText.find("无法载入【empty.txt】：文件是空的"), std::string::npos) << result.stderrText;
    EXPECT_EQ(result.stdoutText, "");
    EXPECT_FALSE(std::filesystem::exists(txt));
}

TEST_F(Headless, SeveralFilesAndStandardInputLoadInOrder) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string txt = (folder_ / "records.txt").string();
    const std::string csv = Write("b.csv", "序号,运单号\n1,B2\n");
    // Positions continue across the files: A1 from the text file is row 1, and B2 from the CSV
    // file, under its header line, is row 2.
    ProgramResult files = Run({"--batch", Write("a.txt", "A1\n"), csv, "--txt", txt}, sim.address());
    ASSERT_EQ(files.exitCode, 0) << files.stderrText;
    std::vector<std::string> lines = OutputLines(files.stdoutText);
    ASSERT_EQ(lines.size(), 3u) << files.stdoutText;
    EXPECT_TRUE(lines[1].starts_with("1\tA1\t")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("2\tB2\t")) << lines[2];

    // Standard input, given as "-", between two files.
    ProgramResult piped = testing_support::RunProgram(
        "/bin/sh",
        {"-c", "printf 'S1\\nS2\\n' | \"$0\" --batch \"$1\" - \"$2\" --txt \"$3\"",
         testing_support::ProgramDirectory() + "/parcelq", Write("first.txt", "E1\n"), csv, txt},
        {{"PARCEL_SERVICE", sim.address()}, {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(piped.exitCode, 0) << piped.stderrText;
    lines = OutputLines(piped.stdoutText);
    ASSERT_EQ(lines.size(), 5u) << piped.stdoutText;
    // In the shell, $0 is parcelq's path and $1 to $3 are the files, so "-" reads S1 and S2
    // between E1 and B2, giving the printed order E1, S1, S2, B2.
    const char* numbers[] = {"E1", "S1", "S2", "B2"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i + 1].starts_with(std::to_string(i + 1) + "\t" + numbers[i] + "\t")) << lines[i + 1];
}

TEST_F(Headless, CommandLineAndFileErrorsEndWithAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--batch", (folder_ / "missing.txt").string()}, 2, "找不到文件"},
        {{"--batch", folder_.string()}, 2, "这是文件夹"},
        {{"--batch", "/dev/zero"}, 2, "不是普通文件或管道"},
        {{"--txt", "x.txt"}, 2, "need --batch"},
        {{"--batch"}, 2, "needs a value"},
        {{"--colour"}, 2, "unknown argument"},
    };
    for (const Case& c : cases) {
        // The address given has no service behind it, because each of these cases must end before
        // any query is made.
        ProgramResult result = Run(c.arguments, "127.0.0.1:1");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_NE(result.stderrText.find(c.message), std::string::npos) << result.stderrText;
    }
}

} // namespace
} // namespace app_testing
