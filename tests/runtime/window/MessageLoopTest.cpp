/*
 * Tests how worker threads reach the main thread, and tests the message loop. Carried calls
 * (RunOnMainThread and the property gates) block the worker until the main thread has run them;
 * posted calls return at once and run later in queue order; posts still queued at shutdown are
 * released without running. Further tests cover ExitProgram from a worker, idle callbacks tied to
 * a window, ProcessEvents with a pending quit, and core commands for window handles, activation
 * and the clipboard. Most tests load LoopWindow and pump the main loop until atomics set by a
 * worker show progress. The exit test runs in a child process because it ends its process.
 */
#include "WindowTestProgram.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/HiddenOwner.h"
#include "runtime/window/WindowCommands.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"
#include "support/ChildProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace window_tests {
namespace {

using testing_support::RunInChild;

// One visible probe button (unit 1) and a function unit (unit 2) with no visible flag. The window
// record pairs event 2 with handler 0, which the first test fills through p.script[0].
rt::TemplateWindow LoopWindow() {
    rt::WindowTypeData d;
    d.border = rt::WindowBorder::Fixed;
    return Window(kWindow, {
                               WindowRecord(d, 0, 0, 300, 200, {{2, 0}}),
                               ProbeRecord(Unit(1), kProbeType, {10, 10, 80, 24}, rt::kUnitVisible),
                               ProbeRecord(Unit(2), kProbeFunctionType, {0, 0, 0, 0}, 0),
                           });
}

// Names unit unitId of kWindow as a kProbeType argument for library and core commands.
rt::Triplet UnitRef(uint32_t unitId) { return rt::Triplet::Unit(kWindow, unitId, kProbeType); }

// Start a worker that writes the window's title until it is told to stop; close the
// window, whose event 2 stops the worker and waits for it on the main thread. The
// worker may be inside a carried call at that moment: the wait serves it.
TEST(WorkerCalls, StartWriteFromWorkerAndCloseManyTimesNeverDeadlocks) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    // Each of the 40 rounds repeats the load, the worker's writes and the close, giving the
    // worker's calls and the close many chances to interleave.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(rt::LoadWindow(kWindow));
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        std::atomic<int> writes{0};
        // Both the title write and the property read are gated calls from a worker. Each blocks
        // until the main thread serves it, so the worker is often waiting inside one when the
        // close begins.
        std::thread worker([&] {
            rt::Text title = rt::Text::Copy(rt::Gbk("查询中"));
            while (!stop) {
                rt::SetUnitProperty(kWindow, kSelf, rt::window_property::kTitle, -1,
                                    reinterpret_cast<uintptr_t>(title.get()));
                rt::GetUnitProperty(kWindow, Unit(1), 5, -1);
                ++writes;
            }
            finished = true;
            // Wakes a main thread blocked in WaitServingCalls so it re-checks finished, rather
            // than waiting out its timeout.
            rt::MainCalls().WakeWaiters();
        });
        bool waited = false;
        // Runs on the main thread while the window closes. It tells the worker to stop, then waits
        // up to ten seconds, serving carried calls meanwhile, so a worker blocked in a call can
        // return and finish its loop.
        p.script[0] = [&](auto) {
            stop = true;
            waited = rt::WaitServingCalls([&] { return finished.load(); }, std::chrono::seconds(10));
            return std::nullopt;
        };
        // Three completed writes show the worker's calls are being served before the close starts.
        ASSERT_TRUE(Pump([&] { return writes >= 3; }));
        rt::RequestWindowClose(kWindow);
        worker.join();
        EXPECT_TRUE(waited);
        EXPECT_FALSE(p.loaded(kWindow));
        // Frees what the closed window left behind before the next round loads it again.
        p.system().CollectGarbage();
    }
}

// Worker arithmetic: it writes 41, reads 41 back and writes 42; the carried unit command then adds
// 100 on the main thread. A result of 142 shows each write was in place before the next call
// started. ranOn must equal the test's thread, which runs the loop.
TEST(WorkerCalls, APropertyWrittenOnAWorkerIsInPlaceWhenTheCallReturns) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        rt::SetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1, 41);
        uint64_t seen = rt::GetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1);
        rt::SetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1, seen + 1);
        // A unit command: the gate carries it to the main thread.
        rt::Triplet args[] = {UnitRef(Unit(1))};
        rt::CallLibraryCommand(
            1,
            [](rt::Triplet*, int32_t, const rt::Triplet*) {
                // The command is a captureless function, so it reaches the probe through
                // WindowTestProgram::Current rather than through p.
                WindowTestProgram::Current().probe(kWindow, Unit(1))->number += 100;
            },
            1, args);
        rt::RunOnMainThread([&] { ranOn = std::this_thread::get_id(); });
        done = true;
    });
    // Pumping keeps the main thread serving the worker's carried calls; joining first would block
    // the very thread that must run them.
    ASSERT_TRUE(Pump([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(p.probe(kWindow, Unit(1))->number, 142);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Posted calls return at once and run on the main thread in the order they were queued,
// before any call carried after them; without a carried call they are still served, from
// the loop, a little later.
TEST(WorkerCalls, PostedCallsRunInQueueOrderOnTheMainThread) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    std::vector<int> order;
    std::atomic<bool> allMain{true};
    std::atomic<bool> done{false};
    const auto mainThread = std::this_thread::get_id();
    // order is written only by posted calls on the main thread, and the Pump predicate reads it on
    // that same thread, so it needs no lock.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            rt::PostToMainThread([&, i] {
                allMain = allMain && std::this_thread::get_id() == mainThread;
                order.push_back(i);
            });
        // The carried call is queued after the 50 posts and runs after them, so it sees
        // order.size() of 50.
        size_t seenByCarriedCall = rt::RunOnMainThread([&] { return order.size(); });
        EXPECT_EQ(seenByCarriedCall, 50u);
        // A post with no carried call behind it; the Pump below waits for the loop to run it,
        // bringing order to 51 entries.
        rt::PostToMainThread([&] { order.push_back(50); });
        done = true;
    });
    ASSERT_TRUE(Pump([&] { return done.load() && order.size() == 51; }));
    worker.join();
    EXPECT_TRUE(allMain);
    // expected holds 0 through 50 in order.
    std::vector<int> expected(51);
    for (int i = 0; i < 51; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(order, expected);
}

// At shutdown a posted call that has not run is released without running: what it owns
// goes, and the worker that posted it is never held up.
TEST(WorkerCalls, PostedCallsLeftAtShutdownAreReleasedUnrun) {
    // A standalone MainThreadCalls that no loop serves, so every post stays queued. Post takes a
    // run function, its argument and a release function.
    rt::MainThreadCalls calls;
    struct Counts {
        std::atomic<int> ran{0};
        std::atomic<int> released{0};
    } counts;
    auto run = [](void* p) { ++static_cast<Counts*>(p)->ran; };
    auto release = [](void* p) { ++static_cast<Counts*>(p)->released; };
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(calls.Post(run, &counts, release));
    });
    // After the join all three posts are queued. Close releases each one without running it: ran
    // stays 0 and released reaches 3.
    worker.join();
    calls.Close();
    EXPECT_EQ(counts.ran.load(), 0);
    EXPECT_EQ(counts.released.load(), 3);
    // Once closed, a post is released at once and reported dropped.
    std::thread late([&] { EXPECT_FALSE(calls.Post(run, &counts, release)); });
    late.join();
    EXPECT_EQ(counts.ran.load(), 0);
    EXPECT_EQ(counts.released.load(), 4);
}

TEST(WorkerCalls, AShutdownRequestedOnAWorkerRunsOnTheMainThread) {
    // ExitProgram(3) is called on a detached worker. The child must end with code 3, run the exit
    // routine on its main thread, and never get back from RunProgram to print "loop returned".
    // mainThread is static so the captureless exit routine can read it.
    auto result = RunInChild([] {
        WindowTestProgram p;
        p.Start({LoopWindow()});
        rt::LoadStartupWindow(kWindow);
        static std::thread::id mainThread = std::this_thread::get_id();
        rt::RegisterExitRoutine([](int32_t) {
            std::fputs(std::this_thread::get_id() == mainThread ? "exit routine on the main thread\n"
                                                                : "exit routine on a worker\n",
                       stderr);
        });
        std::thread worker([] { rt::ExitProgram(3); });
        worker.detach();
        rt::RunProgram();
        std::fputs("loop returned\n", stderr);
    });
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.stderrText.find("exit routine on the main thread"), std::string::npos) << result.stderrText;
    EXPECT_EQ(result.stderrText.find("loop returned"), std::string::npos);
}

TEST(MessageLoop, IdleCallbacksRunWhileTheLoopWaitsAndGoWithTheirWindow) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    rt::LoadStartupWindow(kWindow);
    // Idle callbacks are keyed by the window's small integer handle. The callback counts its runs
    // and closes the window on the third, which lets RunProgram return.
    int32_t handle = p.system().handles().HandleOf(p.topLevel(kWindow));
    static int runs = 0;
    runs = 0;
    EXPECT_TRUE(p.system().loop().AddIdleCallback(
        handle,
        [](intptr_t) {
            if (++runs == 3)
                rt::RequestWindowClose(kWindow);
        },
        0));
    // Two further no-op callbacks for the same handle. The check fails only when the first is
    // accepted and the second refused.
    EXPECT_FALSE(p.system().loop().AddIdleCallback(
                     handle, [](intptr_t) {}, 0) &&
                 !p.system().loop().AddIdleCallback(
                     handle, [](intptr_t) {}, 0));
    rt::RunProgram();
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(p.loaded(kWindow));
    // The callback went with its window.
    p.system().loop().RunIdle();
    EXPECT_EQ(runs, 3);
}

// With no window loaded, RunProgram returns at once but still sets programStarted.
TEST(MessageLoop, RunProgramReturnsAtOnceWithoutALoadedWindow) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    rt::RunProgram();
    EXPECT_TRUE(rt::RuntimeApp::Instance().programStarted);
}

// First, ProcessEvents runs a zero-delay timer that is already waiting. Once a quit is posted,
// ProcessEvents leaves a new timer unfired and quitPending still set, so the main loop can act on
// the quit.
TEST(MessageLoop, ProcessEventsHandlesWaitingEventsButLeavesAPendingQuit) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    bool fired = false;
    QObject scope; // ends the timers with the test
    QTimer::singleShot(0, &scope, [&] { fired = true; });
    rt::CallCoreCommand(&rt::core::ProcessEvents, 0, nullptr);
    EXPECT_TRUE(fired);

    fired = false;
    QTimer::singleShot(0, &scope, [&] { fired = true; });
    p.system().loop().PostQuit();
    rt::CallCoreCommand(&rt::core::ProcessEvents, 0, nullptr);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(p.system().loop().quitPending());
}

// Checks the handle of a button: above 0, below 1000, the same on each call, different from the
// window's own handle, and 0 for the function unit, which has no widget. RuntimeNotify turns the
// handle back into the unit, and it answers 0 for unit 9, which does not exist. After
// DestroyWindow and CollectGarbage the handle no longer resolves.
TEST(CoreCommands, WindowHandlesAreSmallStableIntegersThatLeadBackToTheUnit) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    rt::Triplet button[] = {UnitRef(Unit(1))};
    rt::Triplet window[] = {rt::Triplet::Unit(kWindow, kSelf, rt::kTypeWindow)};
    rt::Triplet function[] = {UnitRef(Unit(2))};
    int32_t h = rt::CallCoreCommand(&rt::core::GetUnitWindowHandle, 1, button).asInt();
    EXPECT_GT(h, 0);
    EXPECT_LT(h, 1000);
    EXPECT_EQ(rt::CallCoreCommand(&rt::core::GetUnitWindowHandle, 1, button).asInt(), h);
    EXPECT_NE(rt::CallCoreCommand(&rt::core::GetUnitWindowHandle, 1, window).asInt(), h);
    EXPECT_EQ(rt::CallCoreCommand(&rt::core::GetUnitWindowHandle, 1, function).asInt(), 0);
    EXPECT_EQ(reinterpret_cast<rt::UnitObject*>(rt::RuntimeNotify(rt::notify::kUnitFromHandle, h, 0)),
              p.unit(kWindow, Unit(1)));
    EXPECT_EQ(reinterpret_cast<rt::UnitObject*>(rt::RuntimeNotify(rt::notify::kUnitObject, kWindow, Unit(1))),
              p.unit(kWindow, Unit(1)));
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kFindUnitObject, kWindow, Unit(9)), 0);
    EXPECT_EQ(reinterpret_cast<const rt::DataTypeDescriptor*>(
                  rt::RuntimeNotify(rt::notify::kDataTypeDescriptor, rt::kTypeWindow, 0)),
              &testbed::WindowAndMenuLibrary().dataTypes[0]);
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kWindowList, 0, 0), reinterpret_cast<intptr_t>(&p.system().windows()));

    rt::DestroyWindow(kWindow);
    p.system().CollectGarbage();
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kUnitFromHandle, h, 0), 0);
}

// kOtherWindow is loaded second. The command, given a unit of kWindow, makes that unit's window
// active; the test pumps until activation shows.
TEST(CoreCommands, ActivateUnitWindowMakesItTheActiveWindow) {
    WindowTestProgram p;
    rt::WindowTypeData d;
    p.Start({LoopWindow(), Window(kOtherWindow, {WindowRecord(d, 0, 0, 100, 100)})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    ASSERT_TRUE(rt::LoadWindow(kOtherWindow));
    rt::Triplet button[] = {UnitRef(Unit(1))};
    rt::CallCoreCommand(&rt::core::ActivateUnitWindow, 1, button);
    EXPECT_TRUE(Pump([&] { return QApplication::activeWindow() == p.topLevel(kWindow); }));
}

// SetClipboardText takes GBK bytes, and the clipboard reads them back as the same Unicode text,
// tab included.
TEST(Clipboard, GbkTextReachesTheClipboardAsUnicode) {
    WindowTestProgram p;
    p.Start({LoopWindow()});
    ASSERT_TRUE(p.system().SetClipboardText(rt::Gbk("单号\t快递公司")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("单号\t快递公司"));
}

} // namespace
} // namespace window_tests
