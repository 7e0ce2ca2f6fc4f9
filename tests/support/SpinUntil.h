#pragma once

// Pumps the Qt event loop until a condition holds or a deadline passes, without
// sleeping: each round handles what is pending and yields the processor.

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace testing_support {

template <class Predicate>
bool spin_until(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::yield();
    }
    return true;
}

} // namespace testing_support
