// What the window's caption says at its start, read as a desktop shows it: the title the
// X server holds for the program's window. These tests run only on such a display (the
// desktop test run starts one); elsewhere they are skipped.

#include "tests/app/HeadlessFixture.h"
#include "tests/app/window/OnADesktop.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace app_testing {
namespace {

std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    if (!pipe)
        return text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    return text;
}

// The titles of the process's windows, one per line, as the window manager's clients see them.
std::string WindowTitles(int pid) {
    return CommandOutput("for w in $(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                         " 2>/dev/null); do xdotool getwindowname $w; done");
}

class OnDesktopCaption : public HeadlessFixture {
protected:
    void SetUp() override {
        if (!OnADesktop())
            GTEST_SKIP() << "needs an X display with a window manager";
        HeadlessFixture::SetUp();
    }
};

TEST_F(OnDesktopCaption, AStoredHistoryAddressWithAPasswordIsRefusedInTheCaptionWithoutTheSecret) {
    StoreSettings("rate=0\nhistory=postgresql://clerk:secret@127.0.0.1/parcels\n");
    std::string titles;
    testing_support::ProgramRun run;
    run.timeout = std::chrono::seconds(60);
    run.started = [&](int pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            titles = WindowTitles(pid);
            if (titles.find("密码") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::kill(pid, SIGTERM);
    };
    testing_support::ProgramOutcome window = Run({}, "127.0.0.1:1", run, {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_NE(titles.find("历史数据库地址中不能含密码"), std::string::npos) << titles;
    EXPECT_EQ(titles.find("secret"), std::string::npos) << titles;
    // Ended by the signal, as a window closed from outside ends.
    EXPECT_EQ(window.exitCode, 128 + SIGTERM) << window.stderrText;
}

} // namespace
} // namespace app_testing
