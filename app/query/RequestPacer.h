#pragma once

// Paces the requests of a batch across all of its workers: no request starts while a
// pause asked for by the service is in force, and with a rate ceiling of R requests per
// second no R+1 starts fall within any one second. The ceiling keeps the start times of
// the last R requests and lets a new one start only a full second after the oldest of
// them, so any window of one second holds at most R starts.
//
// The clock is a parameter so that tests can run pauses and ceilings in virtual time.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace app {

class PacerClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PacerClock() = default;
    virtual TimePoint Now() = 0;
    // Blocks on `wake` (with `lock` held) until `deadline`, a notification, or a spurious wake.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline) = 0;
};

// The steady clock and real waits.
PacerClock& SteadyPacerClock();

class RequestPacer {
public:
    // ratePerSecond 0: no ceiling.
    explicit RequestPacer(int32_t ratePerSecond, PacerClock& clock = SteadyPacerClock());
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    // Blocks until a request may start and counts it as started; false once stopped.
    bool AwaitTurn();
    // No request starts until `wait` from now has passed (a pause that ends later stays).
    void PauseFor(std::chrono::milliseconds wait);
    // Any thread: ends every wait at once; later turns are refused.
    void Stop();
    bool stopped() const;

private:
    PacerClock& clock_;
    const int32_t rate_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<PacerClock::TimePoint> recentStarts_; // the last rate_ starts, oldest first
    PacerClock::TimePoint pausedUntil_{};
    bool stopped_ = false;
};

} // namespace app
