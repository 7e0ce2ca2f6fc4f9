// The headless runs with a history: --resume continues the last list over the rows without
// an answer, --trace prints a number's stored trace, and a history server that is down
// leaves a batch as it is without history.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "support/RawHttpPeer.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

using testing_support::LoggedRequests;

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
    EXPECT_EQ(lines[2], "2\tF2\t" + SimTraceCell("F2") + "\t" + SimCompany("F2") + "\t已签收\t\t0");
    EXPECT_EQ(lines[4], "4\tF4\t" + SimTraceCell("F4") + "\t" + SimCompany("F4") + "\t已签收\t\t0");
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

// A port on the loopback that nothing listens on.
int ClosedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

TEST_F(HeadlessHistory, AServerThatIsDownLeavesTheBatchAsWithoutHistoryAndSaysWhyOnce) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    const std::string numbers = Write("numbers.txt", "G1\r\nT2\r\nL3\r\n");
    ProgramResult without = Run({"--batch", numbers, "--no-history", "--txt", Path("without.txt")}, sim.address());
    ASSERT_EQ(without.exitCode, 0) << without.stderrText;

    const std::string server = "postgresql://clerk@127.0.0.1:" + std::to_string(port) + "/parcels";
    ProgramResult down =
        Run({"--batch", numbers, "--history", server, "--txt", Path("down.txt"), "--xlsx", Path("down.xlsx")},
            sim.address());
    EXPECT_EQ(down.exitCode, without.exitCode) << down.stderrText;
    const std::vector<std::string> said = OutputLines(down.stderrText);
    ASSERT_EQ(said.size(), 1u) << down.stderrText;
    EXPECT_NE(said[0].find("连不上历史数据库服务器"), std::string::npos) << said[0];
    // The rows after the caption line (which holds the time taken) are those of a run without history.
    std::vector<std::string> rows = OutputLines(down.stdoutText);
    std::vector<std::string> expected = OutputLines(without.stdoutText);
    ASSERT_EQ(rows.size(), 4u) << down.stdoutText;
    ASSERT_EQ(expected.size(), 4u) << without.stdoutText;
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
    EXPECT_EQ(ReadFileBytes(Path("down.txt")), ReadFileBytes(Path("without.txt")));
    EXPECT_TRUE(std::ifstream(Path("down.xlsx")).good());
}

// A server that takes every connection and drops it at its first bytes: the login fails
// however often it is tried, and a batch of many numbers still tries it only a few times.
TEST_F(HeadlessHistory, AServerThatDropsEveryLoginIsTriedOnlyAFewTimesInABatch) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    testing_support::RawHttpPeer server;
    server.SetFallback({"", true});
    std::string numbers;
    for (int i = 1; i <= 40; ++i)
        numbers += "G" + std::to_string(i) + "\n";
    const std::string address = "postgresql://clerk@127.0.0.1:" + std::to_string(server.port()) + "/parcels";
    ProgramResult run = Run({"--batch", Write("numbers.txt", numbers), "--history", address}, sim.address());
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(OutputLines(run.stdoutText).size(), 41u) << run.stdoutText;
    EXPECT_EQ(OutputLines(run.stderrText).size(), 1u) << run.stderrText;
    EXPECT_GE(server.ConnectionCount(), 1u);
    EXPECT_LE(server.ConnectionCount(), 4u) << "logins tried: " << server.ConnectionCount();
}

} // namespace
} // namespace app_testing
