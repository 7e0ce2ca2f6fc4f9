#pragma once

// Waits for a condition that other threads bring about while the calling thread serves
// nothing (no events, no carried calls), up to a deadline, without sleeping.

#include <chrono>
#include <thread>

namespace testing_support {

template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace testing_support
