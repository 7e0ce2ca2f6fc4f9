// The pacer lets requests start as early as the ceiling and the service's pauses allow,
// and never later.

#include "tests/app/PacerFakes.h"

#include "app/query/RequestPacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace app_testing {
namespace {

using namespace std::chrono_literals;

std::vector<int64_t> StartTimes(app::RequestPacer& pacer, VirtualClock& clock, int count) {
    std::vector<int64_t> starts;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(pacer.AwaitTurn());
        starts.push_back(clock.ElapsedMs());
    }
    return starts;
}

TEST(RequestPacer, CeilingAllowsExactlyRatePerSecondWindow) {
    struct Case {
        int32_t rate;
        std::vector<int64_t> starts; // ms, for requests asked for back to back
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0}},
        {1, {0, 1000, 2000, 3000}},
        {3, {0, 0, 0, 1000, 1000, 1000, 2000}},
    };
    for (const Case& c : cases) {
        VirtualClock clock;
        app::RequestPacer pacer(c.rate, clock);
        EXPECT_EQ(StartTimes(pacer, clock, static_cast<int>(c.starts.size())), c.starts) << c.rate;
    }
}

TEST(RequestPacer, UnevenStartsStillFitEveryOneSecondWindow) {
    VirtualClock clock;
    app::RequestPacer pacer(4, clock);
    std::vector<int64_t> starts;
    // Requests come in bursts and trickles; every window of one second must hold at most 4.
    const int gaps[] = {0, 300, 0, 0, 650, 100, 0, 0, 0, 250, 900, 0, 0, 0, 0, 0, 10, 10};
    for (int gap : gaps) {
        clock.Advance(std::chrono::milliseconds(gap));
        ASSERT_TRUE(pacer.AwaitTurn());
        starts.push_back(clock.ElapsedMs());
    }
    for (size_t i = 0; i + 4 < starts.size(); ++i)
        EXPECT_GE(starts[i + 4] - starts[i], 1000) << "five starts within one second from start " << i;
    // A request waits only for the start a second before it: the fifth goes out at 1000 ms.
    EXPECT_EQ(starts[4], 1000);
}

TEST(RequestPacer, PausesHoldEveryRequestAndOnlyTheLongestCounts) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    ASSERT_TRUE(pacer.AwaitTurn());
    pacer.PauseFor(5s);
    clock.Advance(1s);
    pacer.PauseFor(2s); // ends at 3 s, before the first pause does
    ASSERT_TRUE(pacer.AwaitTurn());
    EXPECT_EQ(clock.ElapsedMs(), 5000);
    ASSERT_TRUE(pacer.AwaitTurn());
    EXPECT_EQ(clock.ElapsedMs(), 5000);
}

TEST(RequestPacer, StopEndsAWaitAtOnceAndRefusesLaterTurns) {
    app::RequestPacer pacer(1); // the real clock: the waiter really blocks
    ASSERT_TRUE(pacer.AwaitTurn());
    pacer.PauseFor(std::chrono::minutes(10));
    auto waiter = std::async(std::launch::async, [&] { return pacer.AwaitTurn(); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    pacer.Stop();
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waiter.get());
    EXPECT_FALSE(pacer.AwaitTurn());
}

} // namespace
} // namespace app_testing
