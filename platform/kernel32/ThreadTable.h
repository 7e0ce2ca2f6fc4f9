#pragma once

// The module's thread objects and the handles that name them.
//
// A handle is a small non-zero integer cast to HANDLE; numbers are not reused, so
// a stale handle never reaches a later thread. A thread object is shared by its
// handle's table entry and by the running thread: it is freed when the thread has
// returned and its handle has been closed, whichever comes last. A handle that is
// never closed keeps its small record (and the exit code it reports) until the
// process ends, as an unclosed thread handle does on Windows.

#include "platform/WinTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace kernel32 {

struct ThreadRecord {
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD id = 0;
    std::atomic<DWORD> exitCode{win::STILL_ACTIVE};
    // Raised by TerminateThread; the thread reads it through ThreadTerminationRequested.
    std::atomic<bool> terminationRequested{false};
};

class ThreadTable {
public:
    // The module's one table. It is never destroyed: detached threads may still
    // finish while the process exits.
    static ThreadTable& Instance();

    // Enters a started thread and answers its new handle.
    HANDLE Add(std::shared_ptr<ThreadRecord> record);
    // The thread named by `handle`, or null when the handle is unknown or closed.
    std::shared_ptr<ThreadRecord> Find(HANDLE handle) const;
    // Closes `handle`; false when it names no thread.
    bool Remove(HANDLE handle);
    // A fresh thread identifier, never 0.
    DWORD NextThreadId() { return nextThreadId_.fetch_add(1) + 1; }

private:
    ThreadTable() = default;

    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<ThreadRecord>> handles_;
    uintptr_t nextHandle_ = 1;
    std::atomic<DWORD> nextThreadId_{0};
};

} // namespace kernel32
