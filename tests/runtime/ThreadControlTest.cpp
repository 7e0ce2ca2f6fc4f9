// A worker started through a CreateThread declaration learns through the runtime
// that TerminateThread was called for it, and ends by itself.

#include "runtime/ThreadControl.h"
#include "platform/WinTypes.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

namespace rt {
namespace {

// The three thread commands, declared as a program declares them.
constexpr const char* kLibraries[] = {"", "kernel32", "Kernel32.dll"};
constexpr const char* kExports[] = {"CreateThread", "GetExitCodeThread", "TerminateThread"};
using CreateThreadFn = HANDLE (*)(SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
using GetExitCodeThreadFn = BOOL (*)(HANDLE, LPDWORD);
using TerminateThreadFn = BOOL (*)(HANDLE, DWORD);

HANDLE StartThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, LPDWORD threadId) {
    return CallDllCommand<CreateThreadFn>(0)(nullptr, 0, start, parameter, 0, threadId);
}
BOOL ExitCodeOf(HANDLE thread, LPDWORD code) { return CallDllCommand<GetExitCodeThreadFn>(1)(thread, code); }
BOOL Terminate(HANDLE thread, DWORD code) { return CallDllCommand<TerminateThreadFn>(2)(thread, code); }

struct WorkerState {
    std::atomic<bool> started{false};
    std::atomic<bool> sawRequestAtStart{true};
};

// Runs until asked to end, as the batch does between its steps.
DWORD Worker(LPVOID parameter) {
    auto* state = static_cast<WorkerState*>(parameter);
    state->sawRequestAtStart = ThreadTerminationRequested();
    state->started = true;
    while (!ThreadTerminationRequested())
        std::this_thread::yield();
    return 7;
}

// Polls the thread's exit code until it is no longer STILL_ACTIVE or ten seconds pass.
DWORD AwaitExitCode(HANDLE thread) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    DWORD code = win::STILL_ACTIVE;
    while (ExitCodeOf(thread, &code) && code == win::STILL_ACTIVE && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return code;
}

TEST(ThreadControl, TerminateThreadEndsTheWorkerCooperatively) {
    RuntimeApp::Instance().Reset();
    ProgramDescription program;
    program.dllCommandCount = static_cast<uint32_t>(std::size(kLibraries));
    program.dllLibraryNames = kLibraries;
    program.dllExportNames = kExports;
    InitRuntime(program);
    RuntimeApp::Instance().programDirectory = Utf8ToGbk(PARCEL_PROGRAM_DIR);

    EXPECT_FALSE(ThreadTerminationRequested()) << "the main thread was never asked to end";

    WorkerState state;
    DWORD threadId = 0;
    HANDLE worker = StartThread(Worker, &state, &threadId);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(threadId, 0u);

    DWORD code = 0;
    ASSERT_TRUE(ExitCodeOf(worker, &code));
    EXPECT_EQ(code, win::STILL_ACTIVE);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state.started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(state.started);
    EXPECT_FALSE(state.sawRequestAtStart);

    ASSERT_TRUE(Terminate(worker, code));
    EXPECT_EQ(AwaitExitCode(worker), 7u);

    RuntimeApp::Instance().Reset();
}

} // namespace
} // namespace rt
