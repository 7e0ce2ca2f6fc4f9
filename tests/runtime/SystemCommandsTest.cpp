/*
 * Tests three system commands from the core call set: the tick count, the run directory and the
 * clipboard. The tick count is checked against the monotonic clock read before and after it. The
 * other two read or reach through RuntimeApp, so each of those tests resets the singleton around
 * its work. Clipboard text goes to a WindowSystem installed in RuntimeApp, here a stub whose other
 * hooks do nothing.
 */
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/WindowSystem.h"
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <ctime>

namespace rt {
namespace {

using namespace call;

int64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 5 s and 250000000 ns give 5250 ms.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TEST(TickCount, IsTheMonotonicClockInMillisecondsCutToThirtyTwoBits) {
    // All three reads are cut to 32 bits, so the unsigned differences stay small even if the count
    // wraps between reads.
    auto before = static_cast<uint32_t>(MonotonicMilliseconds());
    auto tick = static_cast<uint32_t>(TickCount());
    auto after = static_cast<uint32_t>(MonotonicMilliseconds());
    // Differences are taken modulo 2^32, as callers of a wrapping tick count do.
    EXPECT_LE(tick - before, after - before);
}

TEST(GetRunDirectory, CopiesTheRecordedProgramDirectory) {
    auto& app = RuntimeApp::Instance();
    app.Reset();
    app.programDirectory = Gbk("/opt/快递");
    Text first = GetRunDirectory();
    Text second = GetRunDirectory();
    EXPECT_EQ(first.str(), Gbk("/opt/快递"));
    // Each call gives a new block, so two results never share storage.
    EXPECT_NE(first.get(), second.get()) << "each call gives a new block";
    app.Reset();
    // After a reset the recorded directory is empty, and the copy is an empty text.
    EXPECT_EQ(GetRunDirectory().str(), "");
}

// A window layer that only keeps what reaches its clipboard.
class ClipboardOnlyWindowSystem : public WindowSystem {
public:
    void CreateHiddenOwner() override {}
    void LoadTemplate(std::span<const std::byte>) override {}
    void ReleaseWindows() override {}
    void DestroyHiddenOwner() override {}
    bool ForwardShutdown(int32_t) override { return false; }
    void ShowErrorBox(std::string_view) override {}
    intptr_t Notify(int32_t, intptr_t, intptr_t, bool& handled) override {
        handled = false;
        return 0;
    }
    bool SetClipboardText(std::string_view textGbk) override {
        clipboard = textGbk;
        // Answers with available, so a test can make the clipboard refuse after the text has
        // arrived.
        return available;
    }

    std::string clipboard;
    bool available = true;
};

TEST(SetClipboardText, HandsTheGbkTextToTheWindowLayer) {
    auto& app = RuntimeApp::Instance();
    app.Reset();
    ClipboardOnlyWindowSystem windows;
    app.windowSystem = &windows;
    EXPECT_TRUE(SetClipboardText(Gbk("单号\t快递")));
    EXPECT_EQ(windows.clipboard, Gbk("单号\t快递"));
    windows.available = false;
    // The stub still stores the text, but SetClipboardText passes on its false answer.
    EXPECT_FALSE(SetClipboardText("x"));
    app.Reset();
}

TEST(SetClipboardText, IsFalseWithoutAWindowSystem) {
    RuntimeApp::Instance().Reset();
    // Reset leaves no window system installed, so there is nothing to hand the text to.
    EXPECT_FALSE(SetClipboardText("x"));
}

} // namespace
} // namespace rt
