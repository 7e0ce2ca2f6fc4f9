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
// A worker that needs no answer may post a call instead and go on at once, as a
// posted window message would; posted and carried calls run in the order they
// were queued, so a carried call also finds every earlier posted call done.
// Before a main thread is recorded, and on the main thread itself, calls run at
// once. Once the shutdown has begun, calls from workers are dropped (the worker
// gets a default value back) because the windows they address are gone.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <type_traits>
#include <utility>

namespace rt {

class MainThreadCalls {
public:
    // Makes the main thread's loop call ServeAfterWake(delayed) after delayMs milliseconds.
    using Wake = void (*)(int delayMs);
    // Posted calls wait up to a frame for company, so that the main thread wakes, and the
    // list repaints, once for many of them.
    static constexpr int kPostedCallDelayMs = 16;

    // True on the recorded main thread, and when none is recorded yet.
    static bool OnMainThread();

    // Runs fn(context) on the main thread and returns after it ran (or was dropped:
    // false). Must not be called with a lock held that the main thread may take.
    bool Run(void (*fn)(void*), void* context);
    // Queues fn(context) for the main thread and returns at once. release(context) follows
    // the call, or replaces it when the call is dropped (shutdown). False when dropped.
    bool Post(void (*fn)(void*), void* context, void (*release)(void*));

    // Main thread: runs every queued call; answers how many ran.
    int32_t ServePending();
    // How many calls wait in the queue now.
    size_t QueuedCount();
    // Main thread: the wake routine's event arrived (after its delay when delayed); serves the queue.
    int32_t ServeAfterWake(bool delayed = false);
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
    // A carried call, waited for by its worker.
    struct Call {
        void (*fn)(void*);
        void* context;
        std::atomic<bool> done{false};
        bool ran = false;
    };
    // One queue entry: a carried call (release null) or a posted one (waiter null).
    struct Entry {
        void (*fn)(void*);
        void* context;
        void (*release)(void*);
        Call* waiter;
    };
    // Queues the entry and wakes the main thread; false when closed. Takes the lock.
    bool enqueue(const Entry& entry);
    bool waitStep(std::chrono::steady_clock::time_point deadline);

    std::mutex mutex_;
    std::condition_variable mainWake_; // the main thread's waits
    std::condition_variable callDone_; // workers waiting for their call
    std::deque<Entry> queue_;
    Wake wake_ = nullptr;
    bool wakePosted_ = false;        // one wake event at a time is enough
    bool delayedWakePosted_ = false; // and one delayed wake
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

// Runs f on the main thread later, in order with other carried and posted calls, and
// returns at once; on the main thread f runs now. f must own what it uses.
template <class F> void PostToMainThread(F&& f) {
    using Fn = std::decay_t<F>;
    if (MainThreadCalls::OnMainThread()) {
        f();
        return;
    }
    auto* owned = new Fn(std::forward<F>(f));
    MainCalls().Post([](void* p) { (*static_cast<Fn*>(p))(); }, owned, [](void* p) { delete static_cast<Fn*>(p); });
}

// Main thread: waits for ready() while serving carried calls; answers ready().
template <class Ready> bool WaitServingCalls(Ready ready, std::chrono::milliseconds timeout) {
    return MainCalls().WaitServing(std::move(ready), timeout);
}

} // namespace rt
