/*
 * Tests how the runtime builds the text of a runtime error, how it reports the error and how it
 * shuts down. Error texts are built in GBK and converted with GbkToUtf8 before comparing. Tests
 * that end the process run in a child through RunInChild, which hands back the child's exit status
 * and stderr; a status of 255 is -1 cut to the 8 bits of a process status. The shutdown tests
 * reset RuntimeApp, register routines or library records through InitRuntime, and check what
 * RunShutdown calls, with which arguments and in which order.
 */
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace rt {
namespace {

using testing_support::RunInChild;

TEST(RuntimeErrorText, CodeSixHasHeaderCodeAndTableMessage) {
    // The text is a header line, a blank line, the code line, another blank line and the table
    // message for the code, with every line ended by CR LF.
    std::string text = GbkToUtf8(RuntimeErrorText(RuntimeErrorMessage(6), 6));
    EXPECT_EQ(text, "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n");
}

TEST(RuntimeErrorText, CodeZeroWithoutMessageIsHeaderOnly) {
    // Code 0 with an empty message leaves out both the code line and the message line.
    EXPECT_EQ(GbkToUtf8(RuntimeErrorText("", 0)), "运行时出错!\r\n\r\n");
}

TEST(RuntimeErrorText, AllocationFailureNamesTheSizeAndHasNoCodeLine) {
    // With code 0 and a message, the message line is kept but the code line is dropped.
    std::string text = GbkToUtf8(RuntimeErrorText(AllocationFailureMessage(100), 0));
    EXPECT_EQ(text, "运行时出错!\r\n\r\n错误信息：分配 100 字节内存失败!\r\n");
}

TEST(RuntimeErrorMessage, TableCoversOneToElevenOnly) {
    EXPECT_EQ(GbkToUtf8(RuntimeErrorMessage(1)), "数组成员引用下标超出定义范围");
    EXPECT_EQ(GbkToUtf8(RuntimeErrorMessage(11)), "所提供参数的数据类型不符合要求");
    // Codes outside 1 to 11 give an empty message.
    EXPECT_EQ(RuntimeErrorMessage(0), "");
    EXPECT_EQ(RuntimeErrorMessage(12), "");
}

TEST(RaiseRuntimeError, EndsProcessWithMinusOneAndRunsNoExitRoutine) {
    auto result = RunInChild([] {
        RuntimeApp::Instance().Reset();
        ProgramDescription program;
        InitRuntime(program);
        // The routine writes to stderr so the parent can tell whether it ran.
        RegisterExitRoutine([](int32_t) { std::fputs("exit routine ran\n", stderr); });
        RaiseRuntimeError(6);
    });
    // 255 is -1 as the low 8 bits of the exit status.
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.stderrText.find("错误代码：6"), std::string::npos) << result.stderrText;
    EXPECT_EQ(result.stderrText.find("exit routine ran"), std::string::npos);
}

TEST(AllocMemory, FailureShowsSizeAndEndsWithMinusOne) {
    auto result = RunInChild([] {
        // After the reset, a request for 2^62 bytes must fail and end the process, and the message
        // names the size in decimal.
        RuntimeApp::Instance().Reset();
        (void)AllocMemory(size_t{1} << 62);
    });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.stderrText.find("分配 4611686018427387904 字节内存失败!"), std::string::npos) << result.stderrText;
}

TEST(ErrorHook, HandledErrorSkipsTheBoxButStillEnds) {
    auto result = RunInChild([] {
        RuntimeApp::Instance().Reset();
        // The hook returns 1 to mark the error as handled. The test then expects no error text on
        // stderr, but the process still ends with -1.
        RuntimeApp::Instance().errorHook = [](int32_t code, const char*) -> int32_t {
            std::fprintf(stderr, "hook %d\n", code);
            return 1;
        };
        RaiseRuntimeError(3);
    });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.stderrText.find("hook 3"), std::string::npos);
    EXPECT_EQ(result.stderrText.find("运行时出错"), std::string::npos);
}

// Points at the current test's vector while the test runs. The two routines append 100 or 200 plus
// the position they are given.
std::vector<int32_t>* g_positions = nullptr;
void FirstRoutine(int32_t position) { g_positions->push_back(100 + position); }
void SecondRoutine(int32_t position) { g_positions->push_back(200 + position); }

TEST(Shutdown, RunsExitRoutinesOnceInOrderWithPositions) {
    RuntimeApp::Instance().Reset();
    std::vector<int32_t> positions;
    g_positions = &positions;
    ProgramDescription program;
    InitRuntime(program);
    RegisterExitRoutine(FirstRoutine);
    RegisterExitRoutine(SecondRoutine);
    // FirstRoutine is registered a second time. The expected {100, 201} shows that it runs once,
    // with position 0, and SecondRoutine runs with position 1.
    RegisterExitRoutine(FirstRoutine);
    RunShutdown(0);
    EXPECT_EQ(positions, (std::vector<int32_t>{100, 201}));
    // The list was emptied by the first shutdown, so this call must run nothing.
    RunShutdown(0);
    EXPECT_EQ(positions.size(), 2u) << "the list is emptied by the shutdown";
    g_positions = nullptr;
    RuntimeApp::Instance().Reset();
}

std::vector<std::pair<int32_t, intptr_t>>* g_notifications = nullptr;
// Records only the code and the first parameter.
intptr_t RecordingNotify(int32_t code, intptr_t param1, intptr_t) {
    g_notifications->emplace_back(code, param1);
    return 0;
}

TEST(Shutdown, NotifiesLibrariesWithStartAndShutdownCodes) {
    RuntimeApp::Instance().Reset();
    std::vector<std::pair<int32_t, intptr_t>> notifications;
    g_notifications = &notifications;
    LibraryRecord record = MakeLibraryRecord(kLibraryInfo[2], nullptr, nullptr, RecordingNotify);
    // libraryCount counts both slots. Only one start notification arrives, so the null second slot
    // gets none.
    const LibraryRecord* records[] = {&record, nullptr};
    ProgramDescription program;
    program.libraryCount = 2;
    program.libraries = records;
    InitRuntime(program);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].first, kNotifyStart);
    // The start notification passes the address of RuntimeNotify as its first parameter.
    EXPECT_EQ(notifications[0].second, reinterpret_cast<intptr_t>(&RuntimeNotify));
    // Shutdown passes the value in the library's state slot as its first parameter, here 7.
    RuntimeApp::Instance().libraryStates[0] = 7;
    RunShutdown(0);
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(notifications[1], std::make_pair(kNotifyShutdown, intptr_t{7}));
    g_notifications = nullptr;
    RuntimeApp::Instance().Reset();
}

TEST(ExitProgram, EndsWithTheGivenCodeAfterExitRoutines) {
    auto result = RunInChild([] {
        RuntimeApp::Instance().Reset();
        ProgramDescription program;
        InitRuntime(program);
        RegisterExitRoutine([](int32_t) { std::fputs("cleanup\n", stderr); });
        // ExitProgram runs the exit routines before ending with code 3, and nothing but the
        // routine's line reaches stderr.
        ExitProgram(3);
    });
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stderrText, "cleanup\n");
}

TEST(RuntimeNotify, SuspensionNeverGoesBelowZeroAndAllocationCodesWork) {
    RuntimeApp::Instance().Reset();
    // Each answer is the suspension count after the call. A resume with nothing suspended stays at
    // 0.
    EXPECT_EQ(RuntimeNotify(notify::kResumeEvents, 0, 0), 0);
    EXPECT_EQ(RuntimeNotify(notify::kSuspendEvents, 0, 0), 1);
    EXPECT_EQ(RuntimeNotify(notify::kResumeEvents, 0, 0), 0);
    void* p = reinterpret_cast<void*>(RuntimeNotify(notify::kAllocate, 16, 0));
    ASSERT_NE(p, nullptr);
    RuntimeNotify(notify::kFree, reinterpret_cast<intptr_t>(p), 0);
    // With third parameter 1, a failed allocation answers 0 and the test keeps running, unlike
    // AllocMemory, which ends the process.
    EXPECT_EQ(RuntimeNotify(notify::kAllocate, intptr_t{1} << 62, 1), 0) << "plain allocation answers 0";
}

TEST(InitRuntime, RecordsProgramDirectoryAndMakesItCurrent) {
    RuntimeApp::Instance().Reset();
    ProgramDescription program;
    InitRuntime(program);
    auto& app = RuntimeApp::Instance();
    EXPECT_FALSE(app.programDirectory.empty());
    EXPECT_EQ(app.programDirectorySlash, app.programDirectory + "/");
    // The file name is the test binary's own name.
    EXPECT_EQ(app.programFileName, "runtime_tests");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The directory is kept as GBK, so the UTF-8 working directory is converted before comparing.
    EXPECT_EQ(Utf8ToGbk(cwd), app.programDirectory);
    RuntimeApp::Instance().Reset();
}

} // namespace
} // namespace rt
