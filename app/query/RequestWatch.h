#pragma once

// Lets another thread abandon the requests that a batch's workers have in flight.
// The web page access routine reports each request handle it opens to the calling
// thread's watch; Cancel (from any thread) closes every such handle, which makes the
// transfers fail at once, and closes any request opened afterwards as soon as it
// opens. Several workers may share one watch. A watch may also pace its requests:
// the routine asks for a turn before it opens anything, and Cancel ends that wait.

#include "platform/WinTypes.h"

#include <mutex>
#include <vector>

namespace app {

class RequestPacer;

class RequestWatch {
public:
    // Before any request: requests wait for their turn from the pacer (null: none). Not
    // to be changed while requests are made.
    void SetPacer(RequestPacer* pacer) { pacer_ = pacer; }
    // Worker: blocks until a request may start; false once cancelled.
    bool AwaitTurn();
    // Worker: a request was opened. When the watch is cancelled it is closed right away.
    void Opened(HINTERNET request);
    // Worker: about to close its request; false when Cancel already closed it.
    bool Closing(HINTERNET request);
    // Any thread: closes the requests in flight and every later one, and ends waits for a turn.
    void Cancel();
    bool cancelled() const;

private:
    mutable std::mutex mutex_;
    std::vector<HINTERNET> open_;
    bool cancelled_ = false;
    RequestPacer* pacer_ = nullptr;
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
