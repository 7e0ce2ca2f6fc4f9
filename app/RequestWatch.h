#pragma once

// Lets another thread abandon the request that a worker has in flight. The web
// page access routine reports the request handle it opens to the calling thread's
// watch; Cancel (from any thread) closes that handle, which makes the transfer
// fail at once, and closes any request opened afterwards as soon as it opens.

#include "platform/WinTypes.h"

#include <mutex>

namespace app {

class RequestWatch {
public:
    // Worker: a request was opened. When the watch is cancelled it is closed right away.
    void Opened(HINTERNET request);
    // Worker: about to close its request; false when Cancel already closed it.
    bool Closing(HINTERNET request);
    // Any thread: closes the request in flight, if any, and every later one.
    void Cancel();
    bool cancelled() const;

private:
    mutable std::mutex mutex_;
    HINTERNET current_ = nullptr;
    bool cancelled_ = false;
};

// The watch of the calling thread (null: requests are not watched).
RequestWatch* CurrentRequestWatch();
// Sets the calling thread's watch for the lifetime of the scope.
class ScopedRequestWatch {
public:
    explicit ScopedRequestWatch(RequestWatch* watch);
    ~ScopedRequestWatch();
    ScopedRequestWatch(const ScopedRequestWatch&) = delete;
    ScopedRequestWatch& operator=(const ScopedRequestWatch&) = delete;

private:
    RequestWatch* previous_;
};

} // namespace app
