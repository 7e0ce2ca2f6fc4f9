/*
 * Keeps the open request handles of a batch so that Cancel, from any thread, can close them all at
 * once. A thread-local pointer, set and restored by ScopedRequestWatch, lets request code find the
 * watch of its own thread.
 */
#include "RequestWatch.h"

#include "RequestPacer.h"
#include "app/declared/DllCommands.h"

#include <algorithm>

namespace app {
namespace {
thread_local RequestWatch* t_watch = nullptr;
} // namespace

void RequestWatch::Opened(HINTERNET request) {
    std::lock_guard lock(mutex_);
    // A request opened after Cancel is closed at once, since nothing would close it later.
    if (cancelled_) {
        dll::InternetCloseHandle(request);
        return;
    }
    open_.push_back(request);
}

bool RequestWatch::Closing(HINTERNET request) {
    std::lock_guard lock(mutex_);
    auto found = std::find(open_.begin(), open_.end(), request);
    if (found != open_.end()) {
        open_.erase(found);
        return true;
    }
    // An unlisted handle gives false only after Cancel, which has already closed every listed
    // handle.
    return !cancelled_;
}

bool RequestWatch::AwaitTurn() {
    if (pacer_)
        return pacer_->AwaitTurn() && !cancelled();
    return !cancelled();
}

void RequestWatch::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        for (HINTERNET request : open_)
            dll::InternetCloseHandle(request);
        open_.clear();
    }
    if (pacer_)
        pacer_->Stop();
}

bool RequestWatch::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

RequestWatch* CurrentRequestWatch() { return t_watch; }

// Keeps the previous pointer so that nested scopes restore it in order.
ScopedRequestWatch::ScopedRequestWatch(RequestWatch* watch) : previous_(t_watch) { t_watch = watch; }
ScopedRequestWatch::~ScopedRequestWatch() { t_watch = previous_; }

} // namespace app
