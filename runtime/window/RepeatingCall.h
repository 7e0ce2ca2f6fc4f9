#pragma once

// A call that the message loop makes again and again, a period apart, for as long as the
// object lives: the tool's clocks (a refresh that is due) look at the time through it.
// Main thread only; the call runs on the main thread between events.

#include <chrono>
#include <functional>
#include <memory>

namespace rt {

class RepeatingCall {
public:
    RepeatingCall(std::chrono::milliseconds period, std::function<void()> call);
    ~RepeatingCall();
    RepeatingCall(const RepeatingCall&) = delete;
    RepeatingCall& operator=(const RepeatingCall&) = delete;

private:
    struct Timer;
    std::unique_ptr<Timer> timer_;
};

} // namespace rt
