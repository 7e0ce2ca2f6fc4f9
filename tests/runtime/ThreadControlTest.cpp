// A worker started through the program's CreateThread declaration learns through
// the runtime that TerminateThread was called for it, and ends by itself.

#include "runtime/ThreadControl.h"
#include "runtime/DllCommands.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace rt {
namespace {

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
    while (dll::GetExitCodeThread(thread, &code) && code == win::STILL_ACTIVE &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return code;
}

TEST(ThreadControl, TerminateThreadEndsTheWorkerCooperatively) {
    RuntimeApp::Instance().Reset();
    ProgramDescription program;
    program.dllCommandCount = kDllCommandCount;
    program.dllLibraryNames = kDllLibraryNames;
    program.dllExportNames = kDllExportNames;
    InitRuntime(program);
    RuntimeApp::Instance().programDirectory = Utf8ToGbk(PARCEL_PROGRAM_DIR);

    EXPECT_FALSE(ThreadTerminationRequested()) << "the main thread was never asked to end";

    WorkerState state;
    DWORD threadId = 0;
    HANDLE worker = dll::CreateThread(nullptr, 0, Worker, &state, 0, &threadId);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(threadId, 0u);

    DWORD code = 0;
    ASSERT_TRUE(dll::GetExitCodeThread(worker, &code));
    EXPECT_EQ(code, win::STILL_ACTIVE);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state.started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(state.started);
    EXPECT_FALSE(state.sawRequestAtStart);

    ASSERT_TRUE(dll::TerminateThread(worker, code));
    EXPECT_EQ(AwaitExitCode(worker), 7u);

    RuntimeApp::Instance().Reset();
}

} // namespace
} // namespace rt
