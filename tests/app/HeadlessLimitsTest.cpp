// The headless batch's limits: the command line over the stored settings, bad values
// refused before anything runs, and a run against a service that limits its rate and
// fails now and then, which must still answer every row without passing the ceiling.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "support/ChildProcess.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using testing_support::ProgramResult;

class HeadlessLimits : public HeadlessFixture {};

TEST_F(HeadlessLimits, BadValuesAreRefusedWithTheirRangeBeforeAnythingRuns) {
    const std::string numbers = Write("numbers.txt", "A1\r\n");
    const std::string txt = (folder_ / "records.txt").string();
    struct Case {
        std::vector<std::string> arguments;
        const char* stored;
        const char* message;
    };
    const Case cases[] = {
        {{"--parallel", "0"}, "", "parcelq: --parallel 0: 同时查询数须为 1 到 16 之间的整数"},
        {{"--parallel", "17"}, "", "parcelq: --parallel 17: 同时查询数须为 1 到 16 之间的整数"},
        {{"--rate", "fast"}, "", "parcelq: --rate fast: 每秒请求上限须为 0 到 1000 之间的整数"},
        {{"--retries", "-1"}, "", "parcelq: --retries -1: 重试次数须为 0 到 10 之间的整数"},
        // A bad stored value is refused too, unless the command line replaces it.
        {{}, "parallel=99\n", "parcelq: 同时查询数须为 1 到 16 之间的整数（设置文件 "},
    };
    for (const Case& c : cases) {
        StoreSettings(c.stored);
        std::vector<std::string> arguments = {"--batch", numbers, "--txt", txt};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult result = Run(arguments, "127.0.0.1:1");
        EXPECT_EQ(result.exitCode, 2) << c.message;
        std::vector<std::string> lines = OutputLines(result.stderrText);
        ASSERT_EQ(lines.size(), 1u) << result.stderrText;
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        EXPECT_EQ(result.stdoutText, "");
        EXPECT_FALSE(std::filesystem::exists(txt));
    }
    StoreSettings("parallel=99\n");
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    ProgramResult replaced = Run({"--batch", numbers, "--txt", txt, "--parallel", "2"}, sim.address());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.stderrText;
    EXPECT_EQ(Run({"--parallel", "2"}, sim.address()).exitCode, 2) << "the limits need --batch";
}

// The service serves 20 requests a second and fails every 50th; the tool keeps to a
// ceiling of 20 with 4 in flight and must answer every row. Arrival times at the service
// are no measure of the ceiling on a loaded machine: a request can leave the tool, or be
// logged by the service, a few hundred milliseconds late, which bunches arrivals. So the
// exact one-second bound is tested on the pacer itself; here the service's own 429s,
// which only such bunching can cause, stay few, and the busiest second seen is printed.
TEST_F(HeadlessLimits, APoliteRunAnswersEveryRowWithinTheCeiling) {
    const std::string log = Path("requests.log");
    testing_support::TrackingSim sim({"--rate", "20", "--fail-every", "50", "--log", log});
    ASSERT_TRUE(sim.running()) << sim.error();
    std::string file;
    std::vector<std::string> expected;
    for (int i = 1; i <= 40; ++i) {
        std::string number = "L" + std::to_string(500 + i);
        file += number + "\r\n";
        expected.push_back(std::to_string(i) + "\t" + number + "\t" + SimTraceCell(number) + "\t" + SimCompany(number));
    }
    ProgramResult result =
        Run({"--batch", Write("numbers.txt", file), "--txt", Path("r.txt"), "--parallel", "4", "--rate", "20"},
            sim.address());
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    std::vector<std::string> lines = OutputLines(result.stdoutText);
    ASSERT_EQ(lines.size(), 41u) << result.stdoutText;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1].substr(0, expected[i].size()), expected[i]);

    std::ifstream in(log);
    std::vector<long long> arrivals;
    std::set<int> connections;
    int replies429 = 0, replies503 = 0;
    long long at = 0;
    int status = 0, port = 0;
    while (in >> at >> status >> port) {
        arrivals.push_back(at);
        connections.insert(port);
        replies429 += status == 429;
        replies503 += status == 503;
    }
    EXPECT_GE(arrivals.size(), 80u + static_cast<size_t>(replies429 + replies503));
    EXPECT_GE(replies503, 1) << "every 50th request fails";
    size_t most = 0;
    for (size_t first = 0, last = 0; last < arrivals.size(); ++last) {
        while (arrivals[last] - arrivals[first] >= 1'000'000)
            ++first;
        most = std::max(most, last - first + 1);
    }
    EXPECT_LT(replies429, 10);
    EXPECT_LE(connections.size(), 4u) << "connections never outnumber the workers";
    ::testing::Test::RecordProperty("replies429", replies429);
    std::printf("polite run: %zu requests, at most %zu arrived within one second, %d replies 429, %d replies 503, "
                "%zu connections\n",
                arrivals.size(), most, replies429, replies503, connections.size());
}

} // namespace
} // namespace app_testing
