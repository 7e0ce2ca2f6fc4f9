// Headless runs watching parcels over days: which rows stall after how many days
// (--stalled-days or the setting), the days since the latest entry as the 7th field and in
// the spreadsheet, and --changed printing only the rows that moved since the history's
// previous answered query.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "office/WorkbookReader.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using testing_support::ProgramResult;

// Five days after the stand-in's newest entries (2026-12-01 08:MM, China time).
constexpr char kFiveDaysLater[] = "2026-12-06 12:00:00";

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    // getline drops a last empty field.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

class HeadlessWatch : public HeadlessFixture {};

TEST_F(HeadlessWatch, RowsOnTheirWayStallAfterTheDaysOfTheOptionOrTheSetting) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("numbers.txt", "T1\nG2\nL3\nS4\nR5\nM6\n");
    struct Case {
        std::vector<std::string> options;
        std::string settings;
        bool stalled;
    } cases[] = {
        {{"--stalled-days", "5"}, "", true},
        {{"--stalled-days", "6"}, "stalled_days=3\n", false}, // the option goes before the setting
        {{}, "stalled_days=5\n", true},
        {{}, "stalled_days=6\n", false},
        {{}, "", true}, // 3 days by default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + (c.options.empty() ? "" : c.options[1]));
        StoreSettings("rate=0\n" + c.settings);
        std::vector<std::string> arguments = {"--batch", numbers};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ProgramResult result = Run(arguments, sim.address(), {}, {{"PARCELQ_NOW", kFiveDaysLater}});
        // A stalled row is no failure.
        ASSERT_EQ(result.exitCode, 0) << result.stderrText;
        const std::vector<std::string> lines = OutputLines(result.stdoutText);
        ASSERT_EQ(lines.size(), 7u) << result.stdoutText;
        const std::pair<const char*, const char*> onTheirWay[] = {{"T1", "运输中"}, {"G2", "派送中"}, {"L3", "已揽收"}};
        for (size_t i = 0; i < 3; ++i) {
            const auto [number, status] = onTheirWay[i];
            const std::string stalled = "\t停滞\t已停滞5天（" + std::string(status) + "）\t5";
            EXPECT_EQ(lines[i + 1], std::to_string(i + 1) + "\t" + number + "\t" + SimTraceCell(number) + "\t" +
                                        SimCompany(number) +
                                        (c.stalled ? stalled : "\t" + std::string(status) + "\t\t5"));
        }
        // Signed and returned parcels do not stall; a row without a trace has no days.
        EXPECT_EQ(lines[4], "4\tS4\t" + SimTraceCell("S4") + "\t" + SimCompany("S4") + "\t已签收\t\t5");
        EXPECT_EQ(lines[5], "5\tR5\t" + SimTraceCell("R5") + "\t" + SimCompany("R5") + "\t异常\t\t5");
        const std::vector<std::string> noTrace = Fields(lines[6]);
        ASSERT_EQ(noTrace.size(), 7u) << lines[6];
        EXPECT_EQ(noTrace[4], "无记录");
        EXPECT_NE(noTrace[5], "");
        EXPECT_EQ(noTrace[6], "");
    }
}

TEST_F(HeadlessWatch, ABadStalledDaysIsRefusedBeforeAnythingIsAsked) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("numbers.txt", "T1\n");
    const std::string range = "停滞提醒天数须为 1 到 30 之间的整数";
    struct Case {
        std::vector<std::string> arguments;
        std::string settings;
        std::string reason;
    } cases[] = {
        {{"--batch", numbers, "--stalled-days", "0"}, "", "--stalled-days 0: " + range},
        {{"--batch", numbers, "--stalled-days", "31"}, "", "--stalled-days 31: " + range},
        {{"--batch", numbers, "--stalled-days", "3d"}, "", "--stalled-days 3d: " + range},
        {{"--batch", numbers}, "stalled_days=-1\n", range + "（设置文件 "},
        {{"--stalled-days", "3"}, "", "--stalled-days and --changed need --batch FILE or --resume"},
        {{"--changed", numbers}, "", "--stalled-days and --changed need --batch FILE or --resume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        StoreSettings("rate=0\n" + c.settings);
        ProgramResult result = Run(c.arguments, sim.address());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.stdoutText, "");
        EXPECT_NE(result.stderrText.find(c.reason), std::string::npos) << result.stderrText;
    }
}

TEST_F(HeadlessWatch, ChangedPrintsOnlyTheRowsThatMovedWhileTheSpreadsheetHoldsEveryRow) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("numbers.txt", "T1\nS2\nG3\n");
    const std::string history = Path("history.sqlite");

    // Asked for the first time: nothing to compare with, nothing changed.
    ProgramResult first = Run({"--batch", numbers, "--history", history, "--changed"}, sim.address());
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    std::vector<std::string> lines = OutputLines(first.stdoutText);
    ASSERT_EQ(lines.size(), 1u) << first.stdoutText;
    EXPECT_EQ(lines[0].find("更新"), std::string::npos) << lines[0];

    // A run that cannot reach the service says nothing about the parcels: the next one is
    // compared with the answers before it.
    std::string down;
    {
        testing_support::TrackingSim stopped;
        ASSERT_TRUE(stopped.running()) << stopped.error();
        down = stopped.address();
    }
    ProgramResult unreachable = Run({"--batch", numbers, "--history", history, "--retries", "0"}, down);
    ASSERT_EQ(unreachable.exitCode, 1) << unreachable.stderrText;

    // Five days on, the rows on their way have stalled; the signed one is as it was.
    const std::string xlsx = Path("rows.xlsx");
    ProgramResult later = Run({"--batch", numbers, "--history", history, "--changed", "--xlsx", xlsx}, sim.address(),
                              {}, {{"PARCELQ_NOW", kFiveDaysLater}});
    ASSERT_EQ(later.exitCode, 0) << later.stderrText;
    lines = OutputLines(later.stdoutText);
    ASSERT_EQ(lines.size(), 3u) << later.stdoutText;
    const std::string changed = " 更新【2】";
    ASSERT_GE(lines[0].size(), changed.size()) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - changed.size()), changed) << lines[0];
    EXPECT_EQ(lines[1], "1\tT1\t" + SimTraceCell("T1") + "\t" + SimCompany("T1") + "\t停滞\t已停滞5天（运输中）\t5");
    EXPECT_EQ(lines[2], "3\tG3\t" + SimTraceCell("G3") + "\t" + SimCompany("G3") + "\t停滞\t已停滞5天（派送中）\t5");

    office::testing::ReadBack book = office::testing::ReadWorkbook("xlsx", xlsx);
    ASSERT_TRUE(book.ok()) << book.error;
    std::map<std::string, const office::testing::Fact*> cells = book.cells("Sheet1");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"E1", "状态"}, {"F1", "停滞天数"}, {"A3", "2"}, {"E2", "停滞"},
        {"F2", "5"},    {"E3", "已签收"},   {"F3", "5"}, {"E4", "停滞"},
    };
    for (const auto& [ref, text] : expected) {
        auto found = cells.find(ref);
        ASSERT_NE(found, cells.end()) << ref;
        EXPECT_EQ((*found->second)["value"], text) << ref;
    }
    EXPECT_EQ(cells.count("G1"), 0u) << "停滞天数 is the last column";
}

} // namespace
} // namespace app_testing
