#include "MainThreadCalls.h"

#include "RuntimeApp.h"

#include <thread>

namespace rt {
namespace {

// A waiting main thread re-checks its condition at least this often, so that a
// condition changed without WakeWaiters is still seen.
constexpr auto kRecheckInterval = std::chrono::milliseconds(5);

} // namespace

MainThreadCalls& MainCalls() {
    return *RuntimeApp::Instance().mainCalls;
}

bool MainThreadCalls::OnMainThread() {
    const auto& app = RuntimeApp::Instance();
    return !app.mainThreadRecorded || std::this_thread::get_id() == app.mainThread;
}

bool MainThreadCalls::Run(void (*fn)(void*), void* context) {
    if (OnMainThread()) {
        fn(context);
        return true;
    }
    Call call{fn, context};
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back(&call);
        // The wake routine posts to the main thread's loop; it is called under the lock so
        // that Close() and the window layer's teardown cannot pass it by.
        if (wake_ && !wakePosted_) {
            wakePosted_ = true;
            wake_();
        }
    }
    mainWake_.notify_all();
    std::unique_lock lock(mutex_);
    callDone_.wait(lock, [&] { return call.done.load(std::memory_order_relaxed); });
    return call.ran;
}

int32_t MainThreadCalls::ServeAfterWake() {
    {
        std::lock_guard lock(mutex_);
        wakePosted_ = false;
    }
    return ServePending();
}

int32_t MainThreadCalls::ServePending() {
    if (!OnMainThread())
        return 0;
    int32_t served = 0;
    while (true) {
        Call* call;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return served;
            call = queue_.front();
            queue_.pop_front();
        }
        call->fn(call->context);
        ++served;
        {
            std::lock_guard lock(mutex_);
            call->ran = true;
            call->done.store(true, std::memory_order_release); // the worker may return at once: call is gone
            callDone_.notify_all();
        }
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
    wakePosted_ = false; // a wake posted to an earlier mailbox may never arrive
}

void MainThreadCalls::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (Call* call : queue_)
            call->done.store(true, std::memory_order_release);
        queue_.clear();
    }
    callDone_.notify_all();
}

void MainThreadCalls::Reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

} // namespace rt
