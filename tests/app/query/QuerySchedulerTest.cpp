// The scheduler runs every number once (plus its retries), never more at once than it
// allows, backs off and narrows on pushback, widens again after answers, and stops.

#include "tests/app/PacerFakes.h"

#include "app/query/QueryScheduler.h"
#include "app/query/RequestPacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace app_testing {
namespace {

using app::AttemptResult;
using app::QueryLimits;
using app::QueryScheduler;

struct Call {
    size_t index;
    int32_t attempt;
    bool final;
    int64_t startMs;
};

// A job that takes its turn from the pacer, as a request does, and answers from a script
// keyed by (index, attempt); unscripted attempts are answered.
class ScriptedJob {
public:
    ScriptedJob(app::RequestPacer& pacer, VirtualClock& clock) : pacer_(pacer), clock_(clock) {}
    void Script(size_t index, int32_t attempt, AttemptResult result) { script_[{index, attempt}] = result; }

    AttemptResult operator()(size_t index, int32_t attempt, bool final) {
        pacer_.AwaitTurn();
        std::lock_guard lock(mutex_);
        calls.push_back({index, attempt, final, clock_.ElapsedMs()});
        auto found = script_.find({index, attempt});
        return found == script_.end() ? AttemptResult{} : found->second;
    }

    std::vector<Call> calls;

private:
    app::RequestPacer& pacer_;
    VirtualClock& clock_;
    std::mutex mutex_;
    std::map<std::pair<size_t, int32_t>, AttemptResult> script_;
};

constexpr AttemptResult kBusy{true, -1};

TEST(QueryScheduler, EveryNumberOnceAndNeverMoreAtOnceThanK) {
    for (int32_t k : {1, 3, 16}) {
        VirtualClock clock;
        app::RequestPacer pacer(0, clock);
        QueryScheduler scheduler({k, 0, 2}, pacer);
        std::mutex mutex;
        std::vector<size_t> order;
        std::set<std::thread::id> threads;
        std::atomic<int> inFlight{0};
        int most = 0;
        scheduler.Run(200, [&](size_t index, int32_t attempt, bool final) {
            int now = ++inFlight;
            EXPECT_EQ(attempt, 0);
            EXPECT_FALSE(final);
            std::this_thread::yield();
            {
                std::lock_guard lock(mutex);
                most = std::max(most, now);
                order.push_back(index);
                threads.insert(std::this_thread::get_id());
            }
            --inFlight;
            return AttemptResult{};
        });
        EXPECT_LE(most, k);
        EXPECT_LE(static_cast<int32_t>(threads.size()), k);
        std::vector<size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), 200u) << k;
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i], i) << k;
        if (k == 1) {
            // One at a time is the plain loop: in order, on the calling thread.
            EXPECT_EQ(order, sorted);
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

TEST(QueryScheduler, PushbackRetriesTheNumberAfterTheBackoffOrRetryAfter) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({1, 0, 3}, pacer);
    ScriptedJob job(pacer, clock);
    // Number 0: three pushbacks in a row, then an answer: waits 1, 2 and 4 s.
    for (int32_t a = 0; a < 3; ++a)
        job.Script(0, a, kBusy);
    // Number 1: after an answer the backoff starts from 1 s again; a Retry-After wins over it.
    job.Script(1, 0, kBusy);
    job.Script(1, 1, AttemptResult{true, 5});
    // Number 2: never answered: four attempts, the last one final, then the batch goes on at
    // once: no backoff is owed when no retry follows.
    for (int32_t a = 0; a < 4; ++a)
        job.Script(2, a, kBusy);
    scheduler.Run(4, std::ref(job));

    const std::vector<std::tuple<size_t, int32_t, bool, int64_t>> expected = {
        {0, 0, false, 0},     {0, 1, false, 1000},  {0, 2, false, 3000},  {0, 3, true, 7000},
        {1, 0, false, 7000},  {1, 1, false, 8000},  {1, 2, false, 13000}, {2, 0, false, 13000},
        {2, 1, false, 14000}, {2, 2, false, 16000}, {2, 3, true, 20000},  {3, 0, false, 20000},
    };
    std::vector<std::tuple<size_t, int32_t, bool, int64_t>> seen;
    for (const Call& c : job.calls)
        seen.emplace_back(c.index, c.attempt, c.final, c.startMs);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(scheduler.pushbacks(), 9);
}

TEST(QueryScheduler, WithoutRetriesARefusingServiceFailsEveryNumberAtOnceButARetryAfterIsKept) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({1, 0, 0}, pacer);
    ScriptedJob job(pacer, clock);
    for (size_t i = 0; i < 3; ++i)
        job.Script(i, 0, kBusy);
    job.Script(3, 0, AttemptResult{true, 5});
    scheduler.Run(5, std::ref(job));
    std::vector<int64_t> starts;
    for (const Call& c : job.calls)
        starts.push_back(c.startMs);
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 0, 0, 0, 5000}));
}

TEST(QueryScheduler, BackoffStopsDoublingAtTheLongestAndRetryAfterIsCapped) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({1, 0, 9}, pacer);
    ScriptedJob job(pacer, clock);
    for (int32_t a = 0; a < 8; ++a)
        job.Script(0, a, kBusy);
    job.Script(1, 0, AttemptResult{true, 86400});
    scheduler.Run(2, std::ref(job));
    std::vector<int64_t> starts;
    for (const Call& c : job.calls)
        starts.push_back(c.startMs);
    // 1, 2, 4, 8, 16, 32, 60, 60 s between the attempts of number 0; a day's Retry-After waits 60 s.
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 1000, 3000, 7000, 15000, 31000, 63000, 123000, 183000, 183000, 243000}));
}

// Jobs that block until the test answers them, so the test decides the interleaving.
class HeldJobs {
public:
    AttemptResult operator()(size_t index, int32_t attempt, bool) {
        std::unique_lock lock(mutex_);
        started_.push_back({index, attempt});
        changed_.notify_all();
        if (answerEverything_)
            return AttemptResult{};
        changed_.wait(lock, [&] { return answers_.count({index, attempt}) != 0; });
        return answers_[{index, attempt}];
    }
    void Answer(size_t index, int32_t attempt, AttemptResult result) {
        std::lock_guard lock(mutex_);
        answers_[{index, attempt}] = result;
        changed_.notify_all();
    }
    // Waits until `count` attempts have started; answers what has started by then.
    std::vector<std::pair<size_t, int32_t>> AwaitStarted(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return started_.size() >= count; });
        return started_;
    }
    // Answers every attempt, those to come included.
    void AnswerAll() {
        std::lock_guard lock(mutex_);
        answerEverything_ = true;
        for (auto& s : started_)
            answers_.try_emplace(s, AttemptResult{});
        changed_.notify_all();
    }
    size_t StartedCount() {
        std::lock_guard lock(mutex_);
        return started_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<size_t, int32_t>> started_;
    std::map<std::pair<size_t, int32_t>, AttemptResult> answers_;
    bool answerEverything_ = false;
};

// Runs the scheduler over held jobs on another thread; a test that fails half way still
// releases and joins it.
class BackgroundRun {
public:
    BackgroundRun(QueryScheduler& scheduler, HeldJobs& jobs, size_t count)
        : scheduler_(scheduler), jobs_(jobs), thread_([this, count] { scheduler_.Run(count, std::ref(jobs_)); }) {}
    ~BackgroundRun() {
        if (thread_.joinable()) {
            scheduler_.Stop();
            Finish();
        }
    }
    void Finish() {
        jobs_.AnswerAll();
        thread_.join();
    }

private:
    QueryScheduler& scheduler_;
    HeldJobs& jobs_;
    std::thread thread_;
};

TEST(QueryScheduler, OneEpisodeOfPushbacksHalvesOnceAndAnswersWidenAgain) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({4, 0, 2}, pacer);
    HeldJobs jobs;
    BackgroundRun run(scheduler, jobs, 40);

    ASSERT_EQ(jobs.AwaitStarted(4).size(), 4u);
    EXPECT_EQ(scheduler.allowed(), 4);
    // Three of the four in flight are refused: they were all sent before the first refusal
    // was acted on, so the limit halves once, to 2, not to 1.
    for (size_t i = 0; i < 3; ++i)
        jobs.Answer(i, 0, AttemptResult{true, 0});
    // Number 3 is still in flight and 2 are allowed: exactly one retry starts.
    auto started = jobs.AwaitStarted(5);
    ASSERT_EQ(started.size(), 5u);
    EXPECT_EQ(started[4].second, 1) << "a refused number is retried before new ones";
    EXPECT_EQ(scheduler.allowed(), 2);
    EXPECT_EQ(scheduler.pushbacks(), 3);

    // Everything else is answered: after runs of answers the limit grows back to K.
    run.Finish();
    EXPECT_EQ(scheduler.allowed(), 4);
    EXPECT_EQ(jobs.StartedCount(), 43u); // 40 numbers and the 3 retries
}

TEST(QueryScheduler, AServiceNeverReachedEndsTheRunAfterTwoRoundsOfRefusals) {
    constexpr AttemptResult kRefused{true, -1, false, true};
    for (int32_t k : {1, 4}) {
        VirtualClock clock;
        app::RequestPacer pacer(0, clock);
        QueryScheduler scheduler({k, 0, 2}, pacer);
        std::atomic<int> giveUps{0}, attempts{0};
        scheduler.SetGiveUpHook([&] { ++giveUps; });
        scheduler.Run(200, [&](size_t, int32_t, bool) {
            pacer.AwaitTurn();
            ++attempts;
            return kRefused;
        });
        EXPECT_TRUE(scheduler.unreachable()) << k;
        EXPECT_EQ(giveUps.load(), 1) << k;
        // 2 × K refusals in a row end it; what was already in flight may still come back.
        EXPECT_GE(attempts.load(), 2 * k) << k;
        EXPECT_LT(attempts.load(), 3 * k + 1) << k;
    }
}

TEST(QueryScheduler, AServiceThatAnsweredOnceKeepsEveryRetryOfEveryNumber) {
    constexpr AttemptResult kRefused{true, -1, false, true};
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({1, 0, 2}, pacer);
    bool gaveUp = false;
    scheduler.SetGiveUpHook([&] { gaveUp = true; });
    std::vector<std::pair<size_t, int32_t>> calls;
    scheduler.Run(20, [&](size_t index, int32_t attempt, bool) {
        pacer.AwaitTurn();
        calls.emplace_back(index, attempt);
        return index == 0 ? AttemptResult{false, -1, true, false} : kRefused;
    });
    EXPECT_FALSE(scheduler.unreachable());
    EXPECT_FALSE(gaveUp);
    // The first number answered; each of the other 19 had its attempt and both retries.
    EXPECT_EQ(calls.size(), 1u + 19u * 3u);
}

TEST(QueryScheduler, StopEndsTheRunAndNoNumberStartsAfterIt) {
    VirtualClock clock;
    app::RequestPacer pacer(0, clock);
    QueryScheduler scheduler({4, 0, 2}, pacer);
    HeldJobs jobs;
    BackgroundRun run(scheduler, jobs, 100);
    ASSERT_EQ(jobs.AwaitStarted(4).size(), 4u);
    scheduler.Stop();
    run.Finish();
    EXPECT_EQ(jobs.StartedCount(), 4u);
}

} // namespace
} // namespace app_testing
