#pragma once

// Calls carried from worker threads to the main thread.
//
// Only the main thread touches windows and units. A worker that changes a unit
// (SetUnitProperty, GetUnitProperty, a unit command) hands the call to the main
// thread and blocks until it has run there, as a sent window message would. The
// main thread runs carried calls
//   - from its event loop: the window layer installs a wake routine that posts
//     an event to the main thread whenever a call is queued, and
//   - while it waits in WaitServingCalls, the one wait primitive the main thread
//     may use for anything a worker has to finish (a worker that is itself blocked
//     in a carried call would otherwise never finish).
// Before a main thread is recorded, and on the main thread itself, calls run at
// once. Once the shutdown has begun, calls from workers are dropped (the worker
// gets a default value back) because the windows they address are gone.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <type_traits>
#include <utility>

namespace rt {

class MainThreadCalls {
public:
    using Wake = void (*)();

    // True on the recorded main thread, and when none is recorded yet.
    static bool OnMainThread();

    // Runs fn(context) on the main thread and returns after it ran (or was dropped:
    // false). Must not be called with a lock held that the main thread may take.
    bool Run(void (*fn)(void*), void* context);

    // Main thread: runs every queued call; answers how many ran.
    int32_t ServePending();
    // Main thread: the wake routine's event arrived; serves the queue.
    int32_t ServeAfterWake();
    // Main thread: blocks until ready() holds or the timeout passes, running carried calls
    // meanwhile. A thread that makes ready() true calls WakeWaiters(). Answers ready().
    template <class Ready> bool WaitServing(Ready ready, std::chrono::milliseconds timeout);
    // Wakes the main thread's WaitServing so that it checks its condition again.
    void WakeWaiters();

    // The window layer's routine that makes the main thread's event loop call ServePending.
    void SetWakeRoutine(Wake wake);
    // Completes every queued call as dropped and drops later ones (shutdown).
    void Close();
    // Accepts calls again (tests run many programs in one process).
    void Reopen();

private:
    struct Call {
        void (*fn)(void*);
        void* context;
        std::atomic<bool> done{false};
        bool ran = false;
    };
    bool waitStep(std::chrono::steady_clock::time_point deadline);

    std::mutex mutex_;
    std::condition_variable mainWake_; // the main thread's waits
    std::condition_variable callDone_; // workers waiting for their call
    std::deque<Call*> queue_;
    Wake wake_ = nullptr;
    bool wakePosted_ = false; // one wake event at a time is enough
    bool closed_ = false;
    uint64_t wakeCount_ = 0;
};

template <class Ready> bool MainThreadCalls::WaitServing(Ready ready, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        ServePending();
        if (ready())
            return true;
        if (!waitStep(deadline))
            return ready();
    }
}

// The runtime's queue (held by RuntimeApp).
MainThreadCalls& MainCalls();

// Runs f on the main thread and answers its result (a default value when dropped at shutdown).
template <class F> auto RunOnMainThread(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (MainThreadCalls::OnMainThread())
        return f();
    if constexpr (std::is_void_v<R>) {
        MainCalls().Run([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &f);
    } else {
        struct Slot {
            std::remove_reference_t<F>* f;
            R result{};
        } slot{&f};
        MainCalls().Run(
            [](void* p) {
                auto* s = static_cast<Slot*>(p);
                s->result = (*s->f)();
            },
            &slot);
        return std::move(slot.result);
    }
}

// Main thread: waits for ready() while serving carried calls; answers ready().
template <class Ready> bool WaitServingCalls(Ready ready, std::chrono::milliseconds timeout) {
    return MainCalls().WaitServing(std::move(ready), timeout);
}

} // namespace rt
