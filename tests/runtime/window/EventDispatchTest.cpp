/*
 * Drives the window runtime through the WindowTestProgram harness. Each test builds windows from
 * template records, starts the program, loads a window and then stirs it with Qt input or with
 * RuntimeNotify calls. The harness records every handler call as a handler index, a unit id and
 * argument words, and `p.script[i]` sets what handler i answers. The tests cover the close chain,
 * the common mouse, key and focus events, raw event records, shared bindings and menu commands.
 * Fatal runtime errors run in a child process, which must end with code 255 and print its message
 * to stderr.
 */
#include "WindowTestProgram.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "support/ChildProcess.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace window_tests {
namespace {

using testing_support::RunInChild;

// A window record with a fixed border; every other field keeps its default.
rt::WindowTypeData Plain() {
    rt::WindowTypeData d;
    d.border = rt::WindowBorder::Fixed;
    return d;
}

// A window whose close events 12, 1 and 2 go to handlers 0, 1, 2, with two probes whose
// common events -1 .. -12 go to handlers 3 .. 14 (event -k to handler k + 2).
rt::TemplateWindow EventWindow() {
    std::vector<rt::EventBinding> common;
    for (int32_t k = 1; k <= 12; ++k)
        common.push_back({-k, k + 2});
    // The window's own {-4, 6} binding sends a right press on the client area to handler 6, the
    // same handler the probes use for -4; the unit id is what tells the two apart.
    return Window(kWindow, {
                               WindowRecord(Plain(), 0, 0, 400, 300, {{12, 0}, {1, 1}, {2, 2}, {-4, 6}}),
                               ProbeRecord(Unit(1), kProbeType, {10, 10, 80, 24}, rt::kUnitVisible, common),
                               ProbeRecord(Unit(2), kProbeType, {10, 50, 80, 24}, rt::kUnitVisible, common),
                           });
}

// Keeps the recorded order, so front() is the earliest matching call and back() the latest.
std::vector<HandlerCall> CallsOf(WindowTestProgram& p, int32_t handler) {
    std::vector<HandlerCall> found;
    for (const HandlerCall& c : p.calls())
        if (c.handler == handler)
            found.push_back(c);
    return found;
}

// refusingHandler indexes `p.script`; expectedCalls is the full list of handlers called, in order,
// by one close.
struct CloseCase {
    const char* name;
    int32_t refusingHandler; // -1: nobody refuses
    std::vector<int32_t> expectedCalls;
    bool staysOpen;
};

// Closing runs handlers 0, 1 and 2 (events 12, 1, 2) in that order, and the first handler that
// answers 0 stops the chain. If handler 1 refuses, the calls are {0, 1}, handler 2 never runs and
// the window stays loaded.
TEST(WindowClose, AHandlerAnsweringZeroKeepsTheWindowOpenAndNoAnswerLetsItClose) {
    const CloseCase cases[] = {
        {"event 12 answers 0", 0, {0}, true},
        {"event 1 answers 0", 1, {0, 1}, true},
        {"nobody answers", -1, {0, 1, 2}, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program for each case, so no script or recorded call carries over into the next
        // case.
        WindowTestProgram p;
        p.Start({EventWindow()});
        ASSERT_TRUE(rt::LoadWindow(kWindow));
        if (c.refusingHandler >= 0)
            p.script[static_cast<size_t>(c.refusingHandler)] = [](auto) { return std::optional<int64_t>(0); };
        p.topLevel(kWindow)->close();
        EXPECT_EQ(p.calledHandlers(), c.expectedCalls);
        EXPECT_EQ(p.loaded(kWindow), c.staysOpen);
    }
}

TEST(WindowClose, ClosingTheOnlyWindowEndsRunProgramAfterEvent2) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    rt::LoadStartupWindow(kWindow);
    bool loopWasRunning = false;
    // A zero-delay timer fires only once RunProgram's event loop is running. loopWasRunning shows
    // the close happened inside the loop, and RunProgram returning shows that closing the last
    // window ends the loop.
    QTimer::singleShot(0, [&] {
        loopWasRunning = true;
        p.topLevel(kWindow)->close();
    });
    rt::RunProgram();
    EXPECT_TRUE(loopWasRunning);
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(p.loaded(kWindow));
}

TEST(WindowClose, AWindowLoadedAsAReloadClosesRegardless) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    // The second argument loads the window as a reload. Closing then ignores handler 0's refusal,
    // which would keep a normally loaded window open.
    ASSERT_TRUE(rt::LoadWindow(kWindow, true));
    p.script[0] = [](auto) { return std::optional<int64_t>(0); };
    rt::RequestWindowClose(kWindow);
    EXPECT_FALSE(p.loaded(kWindow));
}

struct MouseCase {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int32_t handler; // the handler of the event raised by the press
    int32_t keyState;
};

// The arguments are x, y and a key-state word: Ctrl 1, Shift 2, Alt 4, so Ctrl+Alt gives 1 + 4 =
// 5. A right press raises -4 (handler 6) and a left press raises -1 (handler 3).
TEST(CommonEvents, ButtonPressesRaiseTheirEventWithPositionAndKeyState) {
    const MouseCase cases[] = {
        {"right press with Ctrl", Qt::RightButton, Qt::ControlModifier, 6, 1},
        {"left press with Shift", Qt::LeftButton, Qt::ShiftModifier, 3, 2},
        {"left press with Ctrl+Alt", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, 3, 5},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowTestProgram p;
        p.Start({EventWindow()});
        ASSERT_TRUE(rt::LoadWindow(kWindow));
        QTest::mousePress(p.unit(kWindow, Unit(2))->widget(), c.button, c.modifiers, QPoint(7, 9));
        auto calls = CallsOf(p, c.handler);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].unitId, Unit(2));
        EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{7, 9, static_cast<uint64_t>(c.keyState)}));
        // Releases the button so no press is left outstanding when the case ends.
        QTest::mouseRelease(p.unit(kWindow, Unit(2))->widget(), c.button, c.modifiers, QPoint(7, 9));
    }
}

TEST(CommonEvents, ThePressOnTheClientAreaIsTheWindowsAndTheUnitsParentsDoNotRepeatIt) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    // The client area belongs to the window, so its press is reported under kSelf with the point
    // (300, 200) and no keys held.
    QWidget* client = p.system().windows().loaded(kWindow)->clientArea();
    QTest::mousePress(client, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseRelease(client, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    auto calls = CallsOf(p, 6);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].unitId, kSelf);
    EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{300, 200, 0}));

    // A press on a unit is the unit's alone: the client area under it raises nothing.
    p.clearCalls();
    QTest::mousePress(p.unit(kWindow, Unit(1))->widget(), Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    ASSERT_EQ(CallsOf(p, 6).size(), 1u);
    EXPECT_EQ(CallsOf(p, 6)[0].unitId, Unit(1));
}

// One click and one double click leave exactly one -1 and one -2 call. The double click raises -3
// (handler 5) at (3, 4), and the move raises -6 (handler 8), where the last call carries the final
// position.
TEST(CommonEvents, ReleaseDoubleClickMoveAndWheel) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w = p.unit(kWindow, Unit(1))->widget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    QTest::mouseMove(w, QPoint(5, 6));
    // An angle delta of -240 with Shift held should reach handler 14 as the words -2 and 2, the
    // delta 120 times smaller followed by Shift's key state.
    QWheelEvent wheel(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);

    EXPECT_EQ(CallsOf(p, 3).size(), 1u); // -1
    EXPECT_EQ(CallsOf(p, 4).size(), 1u); // -2
    ASSERT_EQ(CallsOf(p, 5).size(), 1u); // -3
    EXPECT_EQ(CallsOf(p, 5)[0].args, (std::vector<uint64_t>{3, 4, 0}));
    ASSERT_FALSE(CallsOf(p, 8).empty()); // -6
    EXPECT_EQ(CallsOf(p, 8).back().args, (std::vector<uint64_t>{5, 6, 0}));
    ASSERT_EQ(CallsOf(p, 14).size(), 1u); // -12
    // static_cast<uint32_t>(-2) is 0xFFFFFFFE: the negative step is zero-extended to 64 bits, not
    // sign-extended.
    EXPECT_EQ(CallsOf(p, 14)[0].args, (std::vector<uint64_t>{static_cast<uint32_t>(-2), 2}));
}

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint64_t code;
    uint64_t state;
};

// Keypad keys must report the same codes as their main-keyboard keys; a keypad 5, for example,
// gives the same 0x35 as the digit row would. Shift appears in the state word as 2, and a modifier
// pressed alone reports its own code with state 0.
TEST(CommonEvents, KeyCodesFoldTheKeypadOntoTheMainKeyboard) {
    const KeyCase cases[] = {
        {Qt::Key_5, Qt::KeypadModifier, 0x35, 0},        {Qt::Key_0, Qt::KeypadModifier, 0x30, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 0xBD, 0},    {Qt::Key_Period, Qt::KeypadModifier, 0xBE, 0},
        {Qt::Key_Slash, Qt::KeypadModifier, 0xBF, 0},    {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A, 0},
        {Qt::Key_A, Qt::ShiftModifier, 0x41, 2},         {Qt::Key_F5, Qt::NoModifier, 0x74, 0},
        {Qt::Key_Control, Qt::ControlModifier, 0x11, 0},
    };
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w = p.unit(kWindow, Unit(1))->widget();
    w->setFocus();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key code " << c.code);
        p.clearCalls();
        // (QTest presses and releases the modifier keys around the key itself.)
        QTest::keyPress(w, c.key, c.modifiers);
        // back() for key down (-9, handler 11), because the modifier presses come first and the
        // key itself is the last down; front() for key up (-10, handler 12), because the key is
        // released before the modifiers.
        ASSERT_FALSE(CallsOf(p, 11).empty()); // -9
        EXPECT_EQ(CallsOf(p, 11).back().args, (std::vector<uint64_t>{c.code, c.state}));
        QTest::keyRelease(w, c.key, c.modifiers);
        ASSERT_FALSE(CallsOf(p, 12).empty()); // -10
        EXPECT_EQ(CallsOf(p, 12).front().args, (std::vector<uint64_t>{c.code, c.state}));
    }
}

// On the probe, event 0 goes to handler 0 and -9 (key down) to handler 1. Space raises key down on
// press and the click on release. Once handler 1 answers 0, the keystroke is dropped and the
// button never sees the press, so no click follows.
TEST(CommonEvents, KeyDownAnsweringZeroDiscardsTheKeystroke) {
    WindowTestProgram p;
    p.Start(
        {Window(kWindow, {WindowRecord(Plain(), 0, 0, 400, 300),
                          ProbeRecord(Unit(1), kProbeType, {10, 10, 80, 24}, rt::kUnitVisible, {{0, 0}, {-9, 1}})})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w = p.unit(kWindow, Unit(1))->widget();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{1, 0})); // key down, then the click on release

    p.clearCalls();
    p.script[1] = [](auto) { return std::optional<int64_t>(0); };
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{1}); // the press never reached the button
}

TEST(CommonEvents, CharacterHandlerReplacesOrDiscardsTheCharacter) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {WindowRecord(Plain(), 0, 0, 400, 300),
                              ProbeRecord(Unit(1), kProbeType, {10, 10, 80, 24}, rt::kUnitVisible, {{-11, 0}})})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w = p.unit(kWindow, Unit(1))->widget();
    w->setFocus();
    // Collects the text of every KeyPress that reaches the widget, so the string shows what the
    // character handler let through.
    struct Seen : QObject {
        QString texts;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                texts += static_cast<QKeyEvent*>(e)->text();
            return false;
        }
    } seen;
    w->installEventFilter(&seen);
    // The -11 handler replaces 'a' with 'B', answers 0 to drop 'x' and gives no answer for 'c',
    // which leaves 'c' as it is. "axc" therefore reaches the widget as "Bc", with one handler call
    // per character.
    p.script[0] = [](std::span<const uint64_t> args) -> std::optional<int64_t> {
        if (args[0] == 'a')
            return 'B';
        if (args[0] == 'x')
            return 0;
        return std::nullopt;
    };
    QTest::keyClicks(w, "axc");
    EXPECT_EQ(seen.texts, "Bc");
    ASSERT_EQ(p.calls().size(), 3u);
    EXPECT_EQ(p.calls()[0].args, std::vector<uint64_t>{'a'});
}

TEST(CommonEvents, FocusMovesRaiseLostThenGained) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    // The window is made active first, so focus changes inside it send focus events; Pump then
    // waits until Unit(1) really holds focus.
    QApplication::setActiveWindow(p.topLevel(kWindow));
    p.unit(kWindow, Unit(1))->widget()->setFocus();
    ASSERT_TRUE(Pump([&] { return p.unit(kWindow, Unit(1))->widget()->hasFocus(); }));
    p.clearCalls();
    p.unit(kWindow, Unit(2))->widget()->setFocus();
    // Waits for two calls: the loss on Unit(1) (-8, handler 10) must come before the gain on
    // Unit(2) (-7, handler 9).
    ASSERT_TRUE(Pump([&] { return p.calls().size() >= 2; }));
    auto calls = p.calls();
    EXPECT_EQ(calls[0].handler, 10); // -8 on the unit that lost it
    EXPECT_EQ(calls[0].unitId, Unit(1));
    EXPECT_EQ(calls[1].handler, 9); // -7 on the unit that gained it
    EXPECT_EQ(calls[1].unitId, Unit(2));
}

// Each argument reaches the handler shaped by its type: Byte 0x1FF becomes 0xFF, Short 0xFFFF
// becomes 0xFFFFFFFF, Integer keeps only the low word 5, and Long and Menu keep all 64 bits.
// kPassAddress passes a pointer that the handler reads back as 0xABCDEF. kPassTwoWords keeps
// 0x300000009 whole. The 64-bit answer 0x123456789 comes back complete in record.result.
TEST(EventRecords, TypedFormPushesEachTypeAsItsWordsAndStoresTwoResultWords) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    uint64_t seenAddressValue = 0;
    p.script[3] = [&](std::span<const uint64_t> args) -> std::optional<int64_t> {
        seenAddressValue = *reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(args[5]));
        return int64_t{0x123456789};
    };
    rt::TypedEventRecord record;
    record.windowId = kWindow;
    record.unitId = Unit(1);
    record.eventIndex = -1;
    record.argumentCount = 7;
    record.arguments[0] = {0x1FF, rt::kTypeByte, 0};
    record.arguments[1] = {0xFFFF, rt::kTypeShort, 0};
    record.arguments[2] = {0x100000005, rt::kTypeInteger, 0};
    record.arguments[3] = {0x100000005, rt::kTypeLong, 0};
    record.arguments[4] = {0x200000007, rt::kTypeMenu, 0};
    record.arguments[5] = {0xABCDEF, rt::kTypeInteger, rt::TypedEventArgument::kPassAddress};
    record.arguments[6] = {0x300000009, rt::kTypeInteger, rt::TypedEventArgument::kPassTwoWords};
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kRaiseEventTyped, reinterpret_cast<intptr_t>(&record), 0), 1);
    auto calls = CallsOf(p, 3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (std::vector<uint64_t>{0xFF, 0xFFFFFFFF, 5, 0x100000005, 0x200000007, calls[0].args[5], 0x300000009}));
    EXPECT_EQ(seenAddressValue, 0xABCDEFu);
    EXPECT_EQ(record.resultPresent, 1);
    EXPECT_EQ(record.result, 0x123456789u);
}

// -4 is bound on the probes but its handler gives no answer, so RuntimeNotify returns 1 and
// resultPresent stays 0. An unbound index returns 0, and so does a bound one while events are
// suspended.
TEST(EventRecords, NoResultLeavesResultPresentZeroAndNoHandlerAnswersZero) {
    WindowTestProgram p;
    p.Start({EventWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    rt::CompactEventRecord record;
    record.windowId = kWindow;
    record.unitId = Unit(1);
    record.eventIndex = -4;
    record.argumentCount = 3;
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0), 1);
    EXPECT_EQ(record.resultPresent, 0);

    record.eventIndex = 5; // not bound
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0), 0);

    // While dispatch is suspended no handler runs.
    rt::RuntimeNotify(rt::notify::kSuspendEvents, 0, 0);
    record.eventIndex = -4;
    EXPECT_EQ(rt::RuntimeNotify(rt::notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0), 0);
    rt::RuntimeNotify(rt::notify::kResumeEvents, 0, 0);
}

// Unit 2 has no bindings of its own, and its first reserved word names Unit 1 of the same type, so
// raising event 0 on it calls Unit 1's handler 7 under Unit 2's id. Unit 3 names Unit 1 too but
// has another type, so it raises nothing.
TEST(EventRecords, AUnitSharesTheBindingsNamedByItsFirstReservedWord) {
    auto sharing = ProbeRecord(Unit(2), kProbeType, {0, 40, 50, 20}, rt::kUnitVisible);
    sharing.unit()->reserved1[0] = Unit(1);
    auto otherType = ProbeRecord(Unit(3), kProbeFunctionType, {0, 0, 0, 0}, 0);
    otherType.unit()->reserved1[0] = Unit(1); // a different type: keeps its own (no) bindings
    WindowTestProgram p;
    p.Start({Window(kWindow, {WindowRecord(Plain(), 0, 0, 300, 200),
                              ProbeRecord(Unit(1), kProbeType, {0, 0, 50, 20}, rt::kUnitVisible, {{0, 7}}), sharing,
                              otherType})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    p.unit(kWindow, Unit(2))->RaiseEvent(0);
    p.unit(kWindow, Unit(3))->RaiseEvent(0);
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.calls()[0].handler, 7);
    EXPECT_EQ(p.calls()[0].unitId, Unit(2));
}

TEST(EventRecords, AMenuItemRaisesItsSelectionHandlerWhateverTheIndex) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {WindowRecord(Plain(), 0, 0, 300, 200), MenuRecord(MenuItem(1), 0, "文件", 0, 4),
                              MenuRecord(MenuItem(2), 1, "关闭", rt::kMenuItemDisabled, 5, 1)})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    // Raise on the first menu item calls handler 4 even for index 9; the handler gives no answer,
    // so Raise returns nullopt. Of the three commands only one reaches handler 4, which makes two
    // calls in all.
    EXPECT_EQ(p.system().events().Raise(kWindow, MenuItem(1), 9), std::nullopt);
    rt::SendMenuCommand(kWindow, 20000);
    rt::SendMenuCommand(kWindow, 20002); // beyond the menu items: ignored
    rt::SendMenuCommand(kWindow, 19999);
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{4, 4}));
    // The accelerator of a disabled item does nothing.
    QTest::keyClick(p.topLevel(kWindow), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{4, 4}));
}

struct FailureCase {
    const char* name;
    std::function<void(WindowTestProgram&)> body;
    const char* message;
};

// Each body must print its message and end the process with 255 before it reaches the "survived"
// line. Unit 3 in kWindow is a plain object, not a window unit, and kOtherWindow holds a unit of a
// failing type, so that window cannot be created.
TEST(RuntimeErrors, EachFailureShowsItsMessageAndEndsWithMinusOne) {
    auto raiseOn = [](uint32_t windowId, uint32_t unitId) {
        rt::CompactEventRecord record;
        record.windowId = windowId;
        record.unitId = unitId;
        rt::RuntimeNotify(rt::notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0);
    };
    const FailureCase cases[] = {
        {"event from an unknown window", [&](auto&) { raiseOn(0x52019999, Unit(1)); }, "未找到引发事件的窗口"},
        {"event from an unknown unit", [&](auto&) { raiseOn(kWindow, Unit(99)); }, "未找到引发事件的窗口组件"},
        {"event from a unit that is no window unit", [&](auto&) { raiseOn(kWindow, Unit(3)); },
         "引发事件的窗口组件无效"},
        {"property of an unknown window", [](auto&) { rt::GetUnitProperty(0x52019999, Unit(1), 5, -1); },
         "未载入欲访问窗口组件所在的窗口"},
        {"type property read of an unloaded window",
         [](auto&) { rt::GetUnitProperty(kWindow, Unit(1), probe_property::kCaption, -1); }, "指定窗口尚未载入"},
        {"type property write of an unloaded window",
         [](auto&) { rt::SetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1, 3); }, "指定窗口尚未载入"},
        {"unit object of an unloaded unit", [](auto&) { rt::RuntimeNotify(rt::notify::kUnitObject, kWindow, Unit(1)); },
         "指定窗口或窗口组件不存在或尚未载入"},
        {"startup window not in the list", [](auto&) { rt::LoadStartupWindow(0x52019999); }, "载入启动窗口失败"},
        {"startup window that cannot be created", [](auto&) { rt::LoadStartupWindow(kOtherWindow); },
         "载入启动窗口失败"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs in a child because each failure ends the whole process, which would otherwise take
        // the test runner with it.
        auto result = RunInChild([&] {
            WindowTestProgram p;
            p.Start({Window(kWindow, {WindowRecord(Plain(), 0, 0, 300, 200),
                                      ProbeRecord(Unit(1), kProbeType, {0, 0, 50, 20}, rt::kUnitVisible),
                                      ProbeRecord(Unit(3), kPlainObjectType, {0, 0, 0, 0}, 0, {{0, 1}})}),
                     Window(kOtherWindow, {WindowRecord(Plain(), 0, 0, 300, 200),
                                           ProbeRecord(Unit(1), kProbeFailingType, {0, 0, 5, 5}, 0)})});
            c.body(p);
            std::fputs("survived\n", stderr);
        });
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_NE(result.stderrText.find(c.message), std::string::npos) << result.stderrText;
        EXPECT_EQ(result.stderrText.find("survived"), std::string::npos);
    }
}

TEST(RuntimeErrors, UnreadableTemplateAndUnknownHandlerOffsetEndTheProgram) {
    // A valid template with its last three bytes cut off: loading it must fail with the
    // template-load message.
    std::vector<std::byte> truncated = [] {
        rt::WindowTemplate model;
        model.windows.push_back(Window(kWindow, {WindowRecord(Plain(), 0, 0, 300, 200)}));
        auto bytes = rt::WriteWindowTemplate(model);
        bytes.resize(bytes.size() - 3);
        return bytes;
    }();
    auto result = RunInChild([&] {
        WindowTestProgram p;
        p.StartWithBytes(truncated);
    });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.stderrText.find("载入窗口模板数据段出错!"), std::string::npos) << result.stderrText;

    result = RunInChild([] {
        WindowTestProgram p;
        // A handler offset equal to kHandlerCount, one past the last handler, fails with the same
        // message as the truncated bytes.
        p.Start({Window(kWindow, {WindowRecord(Plain(), 0, 0, 300, 200, {{0, static_cast<int32_t>(kHandlerCount)}})})});
    });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.stderrText.find("载入窗口模板数据段出错!"), std::string::npos) << result.stderrText;
}

} // namespace
} // namespace window_tests
