#pragma once

// A virtual clock for the request pacer: waits return at once, moving time to their
// deadline, so pauses of minutes and one-second windows take no real time.

#include "app/query/RequestPacer.h"

#include <atomic>
#include <chrono>

namespace app_testing {

class VirtualClock final : public app::PacerClock {
public:
    TimePoint Now() override { return TimePoint(std::chrono::nanoseconds(now_.load())); }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, TimePoint deadline) override {
        int64_t target = deadline.time_since_epoch().count();
        int64_t current = now_.load();
        while (current < target && !now_.compare_exchange_weak(current, target)) {
        }
    }
    void Advance(std::chrono::nanoseconds by) { now_ += by.count(); }
    // Time since the clock's start, in milliseconds.
    int64_t ElapsedMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
    }

private:
    std::atomic<int64_t> now_{0};
};

} // namespace app_testing
