/*
 * Each thread's watch is a thread_local pointer that ScopedRequestWatch sets and restores, so
 * nested scopes unwind in order.
 */
#include "RequestWatch.h"

#include "DllCommands.h"

namespace app {
namespace {
thread_local RequestWatch* t_watch = nullptr;
} // namespace

void RequestWatch::Opened(HINTERNET request) {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        dll::InternetCloseHandle(request);
        return;
    }
    current_ = request;
}

// Only one side closes a handle: one Cancel took is no longer current_, and once cancelled the
// worker is told not to close it again.
bool RequestWatch::Closing(HINTERNET request) {
    std::lock_guard lock(mutex_);
    if (current_ == request) {
        current_ = nullptr;
        return true;
    }
    return !cancelled_;
}

void RequestWatch::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (current_) {
        dll::InternetCloseHandle(current_);
        current_ = nullptr;
    }
}

bool RequestWatch::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

RequestWatch* CurrentRequestWatch() { return t_watch; }

ScopedRequestWatch::ScopedRequestWatch(RequestWatch* watch) : previous_(t_watch) { t_watch = watch; }
ScopedRequestWatch::~ScopedRequestWatch() { t_watch = previous_; }

} // namespace app
