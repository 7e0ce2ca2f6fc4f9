// The headless runs with a history: --resume continues the last list over the rows without
// an answer, and --trace prints a number's stored trace.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using testing_support::ProgramResult;

class HeadlessHistory : public HeadlessFixture {
protected:
    std::string HistoryPath() const { return Path("history.sqlite"); }
};

size_t LoggedRequests(const std::string& log) {
    std::ifstream in(log);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST_F(HeadlessHistory, ResumeAsksOnlyTheUnansweredRowsAndPrintsTheWholeList) {
    const std::string log = Path("requests.log");
    testing_support::TrackingSim sim({"--log", log});
    ASSERT_TRUE(sim.running()) << sim.error();
    // F numbers fail the first time they are asked about.
    ProgramResult first =
        Run({"--batch", Write("numbers.txt", "G1\r\nF2\r\nT3\r\nF4\r\n"), "--history", HistoryPath()}, sim.address());
    ASSERT_EQ(first.exitCode, 1) << first.stderrText;
    const std::vector<std::string> firstLines = OutputLines(first.stdoutText);
    ASSERT_EQ(firstLines.size(), 5u) << first.stdoutText;
    const size_t before = LoggedRequests(log);

    const std::string xlsx = Path("rows.xlsx");
    ProgramResult resumed = Run({"--resume", "--history", HistoryPath(), "--xlsx", xlsx}, sim.address());
    ASSERT_EQ(resumed.exitCode, 0) << resumed.stderrText;
    // Both requests of F2 and F4 only.
    EXPECT_EQ(LoggedRequests(log) - before, 4u);
    const std::vector<std::string> lines = OutputLines(resumed.stdoutText);
    ASSERT_EQ(lines.size(), 5u) << resumed.stdoutText;
    EXPECT_EQ(lines[0].rfind("查询完毕 一共查询【2】个单号", 0), 0u) << lines[0];
    // The rows answered before keep their stored cells and status.
    EXPECT_EQ(lines[1], firstLines[1]);
    EXPECT_EQ(lines[3], firstLines[3]);
    EXPECT_EQ(lines[2], "2\tF2\t" + SimTraceCell("F2") + "\t" + SimCompany("F2") + "\t已签收\t");
    EXPECT_EQ(lines[4], "4\tF4\t" + SimTraceCell("F4") + "\t" + SimCompany("F4") + "\t已签收\t");
    std::ifstream spreadsheet(xlsx);
    EXPECT_TRUE(spreadsheet.good());

    // Nothing is left to ask.
    ProgramResult again = Run({"--resume", "--history", HistoryPath()}, sim.address());
    EXPECT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(LoggedRequests(log) - before, 4u);
}

TEST_F(HeadlessHistory, ResumeWithoutAStoredListIsRefused) {
    testing_support::TrackingSim sim;
    ProgramResult result = Run({"--resume", "--history", HistoryPath()}, sim.address());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.stdoutText, "");
    EXPECT_NE(result.stderrText.find("历史里没有上次的单号"), std::string::npos) << result.stderrText;
}

TEST_F(HeadlessHistory, TracePrintsEachStoredEntryOnceNewestFirst) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("numbers.txt", "G1\r\nG1\r\nL2\r\n");
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Run({"--batch", numbers, "--history", HistoryPath()}, sim.address()).exitCode, 0);

    ProgramResult trace = Run({"--trace", "G1", "--history", HistoryPath()}, sim.address());
    ASSERT_EQ(trace.exitCode, 0) << trace.stderrText;
    const std::vector<std::string> lines = OutputLines(trace.stdoutText);
    ASSERT_EQ(lines.size(), 3u) << trace.stdoutText;
    const std::string newest = SimTraceCell("G1");
    EXPECT_EQ(lines[0], newest.substr(0, 19) + "\t" + newest.substr(21));
    EXPECT_GT(lines[0], lines[1]);
    EXPECT_GT(lines[1], lines[2]);
    EXPECT_NE(lines[2].find("快件已揽收"), std::string::npos) << lines[2];

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--trace", "X9", "--history", HistoryPath()},
          std::vector<std::string>{"--trace", "G1", "--no-history"}}) {
        ProgramResult none = Run(arguments, sim.address());
        EXPECT_EQ(none.exitCode, 1) << arguments.back();
        EXPECT_EQ(none.stdoutText, "") << arguments.back();
    }
}

} // namespace
} // namespace app_testing
