// How far a batch has got: updates at most four times a second, the time left from the
// recent pace once the batch has run 10 s, and the caption and terminal line built from them.

#include "app/batch/BatchProgress.h"
#include "app/batch/ProgressTicker.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <thread>

namespace app_testing {
namespace {

using app::BatchProgress;

// Runs a batch of `total` numbers from `start` at `perSecond` numbers a second until
// `until` ms after the start, taking an update every 250 ms as the batch does.
void RunAtPace(BatchProgress& progress, int32_t start, int32_t fromMs, int32_t untilMs, int32_t perSecond) {
    for (int32_t ms = fromMs + 250; ms <= untilMs; ms += 250) {
        for (int32_t i = 0; i < perSecond / 4; ++i)
            progress.NumberEnded(false);
        progress.TakeUpdate(start + ms);
    }
}

TEST(BatchProgress, AnUpdateIsDueAtMostEveryQuarterSecond) {
    BatchProgress progress(10, 1000);
    struct Step {
        int32_t tick;
        bool due;
    };
    const Step steps[] = {{1000, false}, {1249, false}, {1250, true},  {1260, false}, {1499, false},
                          {1500, true},  {2400, true},  {2649, false}, {2650, true}};
    for (const Step& step : steps)
        EXPECT_EQ(progress.TakeUpdate(step.tick), step.due) << step.tick;
}

TEST(BatchProgress, TimeLeftComesAfterTenSecondsFromTheRecentPace) {
    const int32_t start = 5000;
    BatchProgress progress(100000, start);
    RunAtPace(progress, start, 0, 9750, 20);
    EXPECT_EQ(progress.SecondsLeft(start + 9750), std::nullopt) << "no estimate in the first 10 s";
    // 10/s for 40 s, then 20/s: the estimate follows the last 30 s, not the whole run's average.
    BatchProgress changing(100000, start);
    RunAtPace(changing, start, 0, 40000, 12);
    RunAtPace(changing, start, 40000, 80000, 20);
    ASSERT_EQ(changing.ended(), 40 * 12 + 40 * 20);
    EXPECT_EQ(changing.SecondsLeft(start + 80000), (100000 - 1280) / 20);
}

TEST(BatchProgress, NoEstimateWhenNothingEndedLatelyOrEverythingDid) {
    BatchProgress stalled(1000, 0);
    RunAtPace(stalled, 0, 0, 5000, 8);
    RunAtPace(stalled, 0, 5000, 50000, 0);
    EXPECT_EQ(stalled.SecondsLeft(50000), std::nullopt);

    BatchProgress done(40, 0);
    RunAtPace(done, 0, 0, 10000, 4);
    ASSERT_EQ(done.ended(), 40);
    EXPECT_EQ(done.SecondsLeft(12000), std::nullopt);
}

TEST(BatchProgress, TicksWrapAroundWithoutLosingTheEstimate) {
    const int32_t start = INT32_MAX - 3000;
    BatchProgress progress(1000, start);
    int32_t tick = start;
    for (int i = 0; i < 48; ++i) { // 12 s at 8 numbers a second, crossing the wrap
        tick = static_cast<int32_t>(static_cast<uint32_t>(tick) + 250u);
        progress.NumberEnded(false);
        progress.NumberEnded(i % 4 == 0);
        progress.TakeUpdate(tick);
    }
    EXPECT_EQ(progress.failed(), 12);
    EXPECT_EQ(progress.SecondsLeft(tick), (1000 - 96) / 8);
}

TEST(BatchProgress, CaptionAndTerminalLineSayCountFailuresAndTimeLeft) {
    struct Case {
        int32_t ended;
        int32_t failed;
        int32_t runMs; // at 10 numbers a second
        const char* caption;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 0, "正在批量查询中。。。请稍等 【0/200】", "0/200"},
        {37, 0, 3700, "正在批量查询中。。。请稍等 【37/200】", "37/200"},
        {37, 3, 3700, "正在批量查询中。。。请稍等 【37/200】 失败【3】", "37/200 失败 3"},
        {150, 0, 15000, "正在批量查询中。。。请稍等 【150/200】 剩余约 5 秒", "150/200 剩余约 5 秒"},
        {110, 2, 11000, "正在批量查询中。。。请稍等 【110/200】 失败【2】 剩余约 9 秒", "110/200 失败 2 剩余约 9 秒"},
    };
    for (const Case& c : cases) {
        BatchProgress progress(200, 0);
        for (int32_t i = 0; i < c.ended; ++i)
            progress.NumberEnded(i < c.failed);
        progress.TakeUpdate(c.runMs);
        EXPECT_EQ(rt::GbkToUtf8(app::ProgressCaption(progress, c.runMs)), c.caption);
        EXPECT_EQ(app::ProgressLine(progress, c.runMs), c.line);
    }
}

TEST(BatchProgress, TimeLeftIsInSecondsUnderAMinuteElseInWholeMinutes) {
    const std::pair<int32_t, const char*> cases[] = {
        {1, " 剩余约 1 秒"},    {59, " 剩余约 59 秒"},  {60, " 剩余约 1 分钟"},
        {89, " 剩余约 1 分钟"}, {90, " 剩余约 2 分钟"}, {7200, " 剩余约 120 分钟"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(app::TimeLeftText(seconds), text) << seconds;
}

TEST(ProgressTicker, TicksUntilDestroyedAndEndsWithoutWaitingOutItsInterval) {
    std::atomic<int> ticks{0};
    {
        app::ProgressTicker ticker(std::chrono::milliseconds(1), [&] { ++ticks; });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    EXPECT_GE(ticks.load(), 3);

    auto started = std::chrono::steady_clock::now();
    {
        app::ProgressTicker idle(std::chrono::hours(1), [&] { ++ticks; });
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

} // namespace
} // namespace app_testing
