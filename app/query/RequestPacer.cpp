/*
 * Each worker's AwaitTurn computes its turn as the later of two times: the pause end, and one
 * second after the oldest of the last R recorded starts. It waits through the clock until that
 * turn comes, then records its own start. PauseFor only moves the pause end later, and Stop wakes
 * every waiter.
 */
#include "RequestPacer.h"

#include <algorithm>

namespace app {
namespace {

class SteadyClock final : public PacerClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline) override {
        wake.wait_until(lock, deadline);
    }
};

constexpr std::chrono::seconds kRateWindow{1};

} // namespace

PacerClock& SteadyPacerClock() {
    static SteadyClock clock;
    return clock;
}

RequestPacer::RequestPacer(int32_t ratePerSecond, PacerClock& clock)
    : clock_(clock), rate_(std::max<int32_t>(ratePerSecond, 0)) {}

bool RequestPacer::AwaitTurn() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
        auto now = clock_.Now();
        auto turn = pausedUntil_;
        // For example, with R = 2 and starts at 0.0 s and 0.4 s, the next turn is at 1.0 s.
        if (rate_ > 0 && recentStarts_.size() >= static_cast<size_t>(rate_))
            turn = std::max(turn, recentStarts_.front() + kRateWindow);
        if (now >= turn) {
            if (rate_ > 0) {
                if (recentStarts_.size() >= static_cast<size_t>(rate_))
                    recentStarts_.pop_front();
                recentStarts_.push_back(now);
            }
            return true;
        }
        // After a wake from Stop, the deadline or a spurious notification, the loop computes the
        // turn again, since another worker may have taken the slot or a longer pause may have been
        // set.
        clock_.WaitUntil(lock, wake_, turn);
    }
    return false;
}

void RequestPacer::PauseFor(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    pausedUntil_ = std::max(pausedUntil_, clock_.Now() + wait);
}

void RequestPacer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool RequestPacer::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

} // namespace app
