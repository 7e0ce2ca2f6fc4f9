// A hostile service against the whole program: a huge body, a body trickled a byte a
// second and a body cut short each fail only their own row, within the request
// deadline, and the process's memory stays flat.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "support/ProgramRun.h"
#include "support/RawHttpPeer.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOutcome;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::RawHttpPeer;

constexpr size_t kHugeBody = 50 * 1024 * 1024;
// How much more memory than an ordinary run the hostile run may take at its peak: far
// less than the huge body, which must never be held. (The tests run the sanitizer build,
// whose own baseline is about 100 MB; see the closing figures for the optimised build.)
constexpr long kPeakGrowthLimitKb = 40 * 1024;
constexpr auto kShortDeadline = 3s;

class HeadlessHostileService : public HeadlessFixture {};

TEST_F(HeadlessHostileService, EachHostileReplyFailsOnlyItsRowWithinTheDeadline) {
    RawHttpPeer peer;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: ";
    RawHttpPeer::Reply huge{head + std::to_string(kHugeBody) + "\r\n\r\n"};
    huge.filler = kHugeBody;
    RawHttpPeer::Reply trickle{head + "1000\r\n\r\n"};
    trickle.filler = 1000;
    trickle.fillerInterval = 1s;
    peer.Route("text=HUGE1", huge);
    peer.Route("text=SLOW2", trickle);
    peer.Route("text=CUT3", {head + "100\r\n\r\n[{\"comCode\":\"cut\",\"id\"", true});
    peer.SetFallback({RawHttpPeer::OkReply(
        "[{\"comCode\":\"co4\",\"id\":\"\"}] \"message\":\"ok\",\"ftime\":\"T\",\"context\":\"in transit\"")});

    auto run = [&](const std::string& numbers) {
        ProgramRun r;
        r.input = numbers;
        r.timeout = 120s;
        return Run(
            {"--batch", "-"}, "127.0.0.1:" + std::to_string(peer.port()), r,
            {{"PARCELQ_REQUEST_DEADLINE_MS", std::to_string(std::chrono::milliseconds(kShortDeadline).count())}});
    };
    ProgramOutcome ordinary = run("OK4\n");
    ASSERT_EQ(ordinary.exitCode, 0) << ordinary.stderrText;
    auto start = std::chrono::steady_clock::now();
    ProgramOutcome result = run("HUGE1\nSLOW2\nCUT3\nOK4\n");
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.exitCode, 1) << result.stderrText;
    EXPECT_EQ(result.stderrText, "parcelq: 3 个单号没有查到结果\n");
    std::vector<std::string> lines = OutputLines(result.stdoutText);
    ASSERT_EQ(lines.size(), 5u) << result.stdoutText;
    EXPECT_EQ(lines[1], "1\tHUGE1\t\t\t查询失败\t回复过大\t");
    EXPECT_EQ(lines[2], "2\tSLOW2\t\t\t查询失败\t服务响应超时\t");
    EXPECT_EQ(lines[3].rfind("3\tCUT3\t\t\t查询失败\t回复不完整", 0), 0u) << lines[3];
    // "T" is no time: no days.
    EXPECT_EQ(lines[4], "4\tOK4\tT  in transit\tco4\t运输中\t\t");
    // The trickle would take 1000 s; only its deadline ends it.
    EXPECT_LT(took, 60s);
    EXPECT_GT(ordinary.peakMemoryKb, 0);
    EXPECT_LT(result.peakMemoryKb - ordinary.peakMemoryKb, kPeakGrowthLimitKb)
        << result.peakMemoryKb << " KB against " << ordinary.peakMemoryKb << " KB";
}

} // namespace
} // namespace app_testing
