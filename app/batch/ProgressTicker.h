#pragma once

// Calls a function at a steady interval on a thread of its own, from construction until
// destruction; the destructor returns once the thread has ended. A batch uses it to show
// its progress while no number ends (a slow service, a pause the service asked for).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class ProgressTicker {
public:
    ProgressTicker(std::chrono::milliseconds interval, std::function<void()> tick);
    ~ProgressTicker();
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_; // last: it starts once the members it uses exist
};

} // namespace app
