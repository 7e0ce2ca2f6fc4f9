// Threads of the kernel32 stand-in: handles, exit codes, cooperative termination
// and the per-thread last error. Waits poll with a bounded deadline.

#include "Kernel32Api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform_testing {
namespace {

const Kernel32Api& K() { return Kernel32Api::Instance(); }

// Polls until `done` holds or ten seconds pass; answers `done()`.
template <class Predicate> bool PollUntil(Predicate done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return done();
}

DWORD ExitCode(HANDLE thread) {
    DWORD code = 0;
    EXPECT_TRUE(K().GetExitCodeThread(thread, &code));
    return code;
}

bool Ended(HANDLE thread) { return ExitCode(thread) != win::STILL_ACTIVE; }

struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    DWORD result = 0;
};

// Waits at the gate until the test opens it, then answers the gate's result.
DWORD WaitAtGate(LPVOID parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    gate->entered = true;
    while (!gate->open)
        std::this_thread::yield();
    return gate->result;
}

// Runs until TerminateThread asks it to end, then answers 7.
DWORD RunUntilAskedToEnd(LPVOID parameter) {
    auto* entered = static_cast<std::atomic<bool>*>(parameter);
    if (K().ThreadTerminationRequested())
        return 1; // asked before it began: not what the tests arrange
    *entered = true;
    while (!K().ThreadTerminationRequested())
        std::this_thread::yield();
    return 7;
}

TEST(Threads, ExitCodeIsStillActiveWhileRunningThenTheRoutinesResult) {
    Gate gate;
    gate.result = 42;
    DWORD threadId = 0;
    HANDLE thread = K().CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(threadId, 0u);
    ASSERT_TRUE(PollUntil([&] { return gate.entered.load(); }));
    EXPECT_EQ(ExitCode(thread), win::STILL_ACTIVE);

    gate.open = true;
    ASSERT_TRUE(PollUntil([&] { return Ended(thread); }));
    EXPECT_EQ(ExitCode(thread), 42u);
    // The exit code stays readable until the handle is closed; then the handle is gone.
    EXPECT_EQ(ExitCode(thread), 42u);
    EXPECT_TRUE(K().CloseHandle(thread));
    DWORD code = 0;
    EXPECT_FALSE(K().GetExitCodeThread(thread, &code));
    EXPECT_EQ(K().GetLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(K().CloseHandle(thread));
}

TEST(Threads, HandlesAndIdsAreDistinctAndAClosedHandleLetsTheThreadFinish) {
    Gate first, second;
    DWORD firstId = 0, secondId = 0;
    HANDLE a = K().CreateThread(nullptr, 64 * 1024, WaitAtGate, &first, 0, &firstId);
    HANDLE b = K().CreateThread(nullptr, 0, WaitAtGate, &second, 0, &secondId);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(firstId, secondId);
    // Closing a running thread's handle does not stop the thread.
    EXPECT_TRUE(K().CloseHandle(a));
    ASSERT_TRUE(PollUntil([&] { return first.entered.load(); }));
    first.open = true;
    second.open = true;
    ASSERT_TRUE(PollUntil([&] { return Ended(b); }));
    EXPECT_TRUE(K().CloseHandle(b));
}

TEST(Threads, TerminateThreadMarksOnlyThatThreadWhichThenEndsByItself) {
    std::atomic<bool> enteredA{false}, enteredB{false};
    HANDLE a = K().CreateThread(nullptr, 0, RunUntilAskedToEnd, &enteredA, 0, nullptr);
    HANDLE b = K().CreateThread(nullptr, 0, RunUntilAskedToEnd, &enteredB, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(PollUntil([&] { return enteredA.load() && enteredB.load(); }));

    EXPECT_TRUE(K().TerminateThread(a, win::STILL_ACTIVE));
    ASSERT_TRUE(PollUntil([&] { return Ended(a); }));
    EXPECT_EQ(ExitCode(a), 7u);
    EXPECT_EQ(ExitCode(b), win::STILL_ACTIVE) << "the request reached another thread";
    EXPECT_FALSE(K().ThreadTerminationRequested()) << "the test's own thread was never marked";

    EXPECT_TRUE(K().TerminateThread(b, 0));
    ASSERT_TRUE(PollUntil([&] { return Ended(b); }));
    EXPECT_EQ(ExitCode(b), 7u);
    // Asking an ended thread to end is harmless.
    EXPECT_TRUE(K().TerminateThread(b, 0));
    EXPECT_TRUE(K().CloseHandle(a));
    EXPECT_TRUE(K().CloseHandle(b));
}

TEST(Threads, InvalidRequestsFailWithTheirError) {
    HANDLE unknown = reinterpret_cast<HANDLE>(uintptr_t{0x7FFFFFFF});
    DWORD code = 0;
    K().SetLastError(0);
    EXPECT_FALSE(K().TerminateThread(unknown, 0));
    EXPECT_EQ(K().GetLastError(), win::ERROR_INVALID_HANDLE);
    K().SetLastError(0);
    EXPECT_FALSE(K().GetExitCodeThread(nullptr, &code));
    EXPECT_EQ(K().GetLastError(), win::ERROR_INVALID_HANDLE);
    K().SetLastError(0);
    EXPECT_EQ(K().CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(K().GetLastError(), win::ERROR_INVALID_PARAMETER);
    // There is no ResumeThread, so a suspended start is refused rather than never run.
    Gate gate;
    K().SetLastError(0);
    EXPECT_EQ(K().CreateThread(nullptr, 0, WaitAtGate, &gate, win::CREATE_SUSPENDED, nullptr), nullptr);
    EXPECT_EQ(K().GetLastError(), win::ERROR_NOT_SUPPORTED);
}

TEST(LastError, IsKeptPerThread) {
    K().SetLastError(1234);
    DWORD seenOnOtherThread = 1;
    std::thread other([&] {
        seenOnOtherThread = K().GetLastError();
        K().SetLastError(99);
    });
    other.join();
    EXPECT_EQ(seenOnOtherThread, 0u);
    EXPECT_EQ(K().GetLastError(), 1234u);
}

} // namespace
} // namespace platform_testing
