// Threads on pthreads. Termination is cooperative: TerminateThread only raises the
// thread's flag, and the thread's own code checks it (ThreadTerminationRequested)
// and returns. Killing a thread outright could leave the heap, open connections or
// locks in an undefined state, so no function here ever does.

#include "Kernel32.h"
#include "LastError.h"
#include "ThreadTable.h"

#include <algorithm>
#include <limits.h>
#include <memory>
#include <pthread.h>
#include <unistd.h>

namespace kernel32 {
namespace {

// The thread object of the calling thread, when CreateThread started it.
thread_local ThreadRecord* t_currentThread = nullptr;

void* ThreadMain(void* argument) {
    std::unique_ptr<std::shared_ptr<ThreadRecord>> owner(static_cast<std::shared_ptr<ThreadRecord>*>(argument));
    ThreadRecord& record = **owner;
    t_currentThread = &record;
    DWORD result = record.start(record.parameter);
    t_currentThread = nullptr;
    record.exitCode.store(result, std::memory_order_release);
    return nullptr;
}

// The requested stack size, raised to the platform minimum and rounded to pages.
size_t StackSize(SIZE_T requested) {
    size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t size = std::max<size_t>(requested, PTHREAD_STACK_MIN);
    return (size + page - 1) / page * page;
}

} // namespace
} // namespace kernel32

using namespace kernel32;

// --- CreateThread ----------------------------------------------------------------------
HANDLE CreateThread(SECURITY_ATTRIBUTES*, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!start)
        return Fail<HANDLE>(win::ERROR_INVALID_PARAMETER, nullptr);
    // A suspended thread could never be resumed here: there is no ResumeThread.
    if (creationFlags & ~win::STACK_SIZE_PARAM_IS_A_RESERVATION)
        return Fail<HANDLE>(win::ERROR_NOT_SUPPORTED, nullptr);

    auto record = std::make_shared<ThreadRecord>();
    record->start = start;
    record->parameter = parameter;
    record->id = ThreadTable::Instance().NextThreadId();

    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return Fail<HANDLE>(win::ERROR_NOT_ENOUGH_MEMORY, nullptr);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
        ::pthread_attr_setstacksize(&attributes, StackSize(stackSize));

    auto* threadShare = new std::shared_ptr<ThreadRecord>(record);
    pthread_t thread;
    int error = ::pthread_create(&thread, &attributes, ThreadMain, threadShare);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete threadShare;
        return Fail<HANDLE>(win::ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    if (threadId)
        *threadId = record->id;
    return ThreadTable::Instance().Add(std::move(record));
}

// --- GetExitCodeThread -----------------------------------------------------------------
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    if (!exitCode)
        return Fail(win::ERROR_INVALID_PARAMETER, win::kFalse);
    auto record = ThreadTable::Instance().Find(thread);
    if (!record)
        return Fail(win::ERROR_INVALID_HANDLE, win::kFalse);
    *exitCode = record->exitCode.load(std::memory_order_acquire);
    return win::kTrue;
}

// --- TerminateThread -------------------------------------------------------------------
// The exit code stays the one the thread's routine returns when it honours the request.
BOOL TerminateThread(HANDLE thread, DWORD) {
    auto record = ThreadTable::Instance().Find(thread);
    if (!record)
        return Fail(win::ERROR_INVALID_HANDLE, win::kFalse);
    record->terminationRequested.store(true, std::memory_order_release);
    return win::kTrue;
}

// --- CloseHandle -----------------------------------------------------------------------
BOOL CloseHandle(HANDLE handle) {
    if (!ThreadTable::Instance().Remove(handle))
        return Fail(win::ERROR_INVALID_HANDLE, win::kFalse);
    return win::kTrue;
}

// --- ThreadTerminationRequested --------------------------------------------------------
BOOL ThreadTerminationRequested(void) {
    ThreadRecord* current = t_currentThread;
    return current && current->terminationRequested.load(std::memory_order_acquire) ? win::kTrue : win::kFalse;
}
