#include "MainThreadCalls.h"

#include "RuntimeApp.h"

#include <thread>

namespace rt {
namespace {

// A waiting main thread re-checks its condition at least this often, so that a
// condition changed without WakeWaiters is still seen.
constexpr auto kRecheckInterval = std::chrono::milliseconds(5);

} // namespace

MainThreadCalls& MainCalls() { return *RuntimeApp::Instance().mainCalls; }

bool MainThreadCalls::OnMainThread() {
    const auto& app = RuntimeApp::Instance();
    return !app.mainThreadRecorded || std::this_thread::get_id() == app.mainThread;
}

bool MainThreadCalls::enqueue(const Entry& entry) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back(entry);
        // The wake routine posts to the main thread's loop; it is called under the lock so
        // that Close() and the window layer's teardown cannot pass it by. A posted call
        // needs no wake while any wake is on its way.
        bool posted = entry.waiter == nullptr;
        if (wake_ && !wakePosted_ && !(posted && delayedWakePosted_)) {
            (posted ? delayedWakePosted_ : wakePosted_) = true;
            wake_(posted ? kPostedCallDelayMs : 0);
        }
        // A waiting main thread takes posted calls at its next recheck.
        if (posted)
            return true;
    }
    mainWake_.notify_all();
    return true;
}

bool MainThreadCalls::Run(void (*fn)(void*), void* context) {
    if (OnMainThread()) {
        fn(context);
        return true;
    }
    Call call{fn, context};
    if (!enqueue({fn, context, nullptr, &call}))
        return false;
    std::unique_lock lock(mutex_);
    callDone_.wait(lock, [&] { return call.done.load(std::memory_order_relaxed); });
    return call.ran;
}

bool MainThreadCalls::Post(void (*fn)(void*), void* context, void (*release)(void*)) {
    if (enqueue({fn, context, release, nullptr}))
        return true;
    release(context);
    return false;
}

int32_t MainThreadCalls::ServeAfterWake(bool delayed) {
    {
        std::lock_guard lock(mutex_);
        (delayed ? delayedWakePosted_ : wakePosted_) = false;
    }
    return ServePending();
}

size_t MainThreadCalls::QueuedCount() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

int32_t MainThreadCalls::ServePending() {
    if (!OnMainThread())
        return 0;
    int32_t served = 0;
    while (true) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return served;
            entry = queue_.front();
            queue_.pop_front();
        }
        entry.fn(entry.context);
        ++served;
        if (!entry.waiter) {
            entry.release(entry.context);
            continue;
        }
        std::lock_guard lock(mutex_);
        entry.waiter->ran = true;
        entry.waiter->done.store(true, std::memory_order_release); // the worker may return at once: call is gone
        callDone_.notify_all();
    }
}

bool MainThreadCalls::waitStep(std::chrono::steady_clock::time_point deadline) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
        return false;
    std::unique_lock lock(mutex_);
    uint64_t seen = wakeCount_;
    auto until = std::min(deadline, now + kRecheckInterval);
    mainWake_.wait_until(lock, until, [&] { return !queue_.empty() || wakeCount_ != seen; });
    return true;
}

void MainThreadCalls::WakeWaiters() {
    {
        std::lock_guard lock(mutex_);
        ++wakeCount_;
    }
    mainWake_.notify_all();
}

void MainThreadCalls::SetWakeRoutine(Wake wake) {
    std::lock_guard lock(mutex_);
    wake_ = wake;
    // A wake posted to an earlier mailbox may never arrive.
    wakePosted_ = false;
    delayedWakePosted_ = false;
}

void MainThreadCalls::Close() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
        for (const Entry& entry : dropped)
            if (entry.waiter)
                entry.waiter->done.store(true, std::memory_order_release);
    }
    callDone_.notify_all();
    // Released outside the lock: what a posted call owns may take locks of its own as it goes.
    for (const Entry& entry : dropped)
        if (!entry.waiter)
            entry.release(entry.context);
}

void MainThreadCalls::Reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

} // namespace rt
