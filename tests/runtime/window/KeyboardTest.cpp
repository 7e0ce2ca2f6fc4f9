/*
 * Tests the window's keyboard handling: Tab order, Enter on default buttons or as a focus move,
 * Escape closing, keys the focused unit claims, Alt with a caption's marked letter, keys offered
 * to flagged units, and arrow keys within a group of option buttons. Each test builds a template
 * window of probe units, either through KeyWindow or from its own records. The fixture's Load
 * starts the program with that window, loads it and makes it the active window. Keys are then
 * clicked on the focused widget, and the test checks focus, the handlers called and whether the
 * window is still loaded.
 */
#include "WindowTestProgram.h"

#include "runtime/Gbk.h"
#include "runtime/window/WindowLoader.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace window_tests {
namespace {

// Builds window type data with a fixed border and only the two keyboard switches under test set;
// every other field keeps its default.
rt::WindowTypeData Keys(bool escCloses, bool enterMovesFocus) {
    rt::WindowTypeData d;
    d.border = rt::WindowBorder::Fixed;
    d.escCloses = escCloses;
    d.enterMovesFocus = enterMovesFocus;
    return d;
}

// Converts the caption to GBK and puts the options word in front of it through ProbeTypeData,
// giving the type data a probe reads when it is created.
std::vector<std::byte> Probe(std::string_view captionUtf8, uint32_t options = 0) {
    return ProbeTypeData(options, rt::Utf8ToGbk(captionUtf8));
}

// Units 1-6 in record order: a button, a function unit, an invisible and a disabled
// button, one that never takes the focus, and a default push button with "&S".
rt::TemplateWindow KeyWindow(bool escCloses = false, bool enterMovesFocus = false, uint32_t firstOptions = 0) {
    // Units whose style lacks v start hidden, which is how unit 3 becomes the invisible one.
    constexpr uint32_t v = rt::kUnitVisible;
    return Window(kWindow, {
                               WindowRecord(Keys(escCloses, enterMovesFocus), 0, 0, 400, 300, {{1, 0}}),
                               ProbeRecord(Unit(1), kProbeType, {0, 0, 60, 20}, v, {{0, 1}}, Probe("一", firstOptions)),
                               ProbeRecord(Unit(2), kProbeFunctionType, {0, 0, 0, 0}, v),
                               ProbeRecord(Unit(3), kProbeType, {0, 30, 60, 20}, 0),
                               ProbeRecord(Unit(4), kProbeType, {0, 60, 60, 20}, v | rt::kUnitDisabled),
                               ProbeRecord(Unit(5), kProbeNoFocusType, {0, 90, 60, 20}, v),
                               ProbeRecord(Unit(6), kProbeType, {0, 120, 60, 20}, v, {{0, 6}},
                                           Probe("保存(&S)", probe_option::kDefaultButton)),
                               ProbeRecord(Unit(7), kProbeOfferedType, {0, 150, 60, 20}, v),
                           });
}

struct KeyboardTest : ::testing::Test {
    // Loading fails the test at once through ASSERT_TRUE. The top-level is activated because key
    // clicks and focus changes only behave as they do for a user in the active window.
    void Load(rt::TemplateWindow window) {
        p.Start({std::move(window)});
        ASSERT_TRUE(rt::LoadWindow(kWindow));
        QApplication::setActiveWindow(p.topLevel(kWindow));
    }
    QWidget* widget(uint32_t n) { return p.unit(kWindow, Unit(n))->widget(); }
    QWidget* focus() { return p.topLevel(kWindow)->focusWidget(); }
    // With nothing focused the key goes to the top-level, so window-level keys such as Escape
    // still reach the window's handling.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focus() ? focus() : p.topLevel(kWindow);
        QTest::keyClick(target, key, modifiers);
    }
    WindowTestProgram p;
};

// Trace from unit 1: Tab passes over unit 2 (a function unit with no widget), 3 (hidden), 4
// (disabled) and 5 (a type that never takes focus), and lands on 6. The next Tab goes to 7, the
// one after wraps to 1, and Shift+Backtab from 1 goes back to 7.
TEST_F(KeyboardTest, TabVisitsVisibleEnabledFocusableUnitsInRecordOrderAndWraps) {
    Load(KeyWindow());
    widget(1)->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), widget(6));
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), widget(7));
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), widget(1));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), widget(7));
}

// Unit 6's record pairs event 0, which a click raises, with handler 6. Each press of that button
// therefore adds one 6 to calledHandlers.
TEST_F(KeyboardTest, EnterPressesTheFocusedDefaultButtonOrElseTheFirstOne) {
    Load(KeyWindow());
    widget(6)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{6});
    widget(1)->setFocus(); // not a default button: the first default button is pressed
    press(Qt::Key_Enter);
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{6, 6}));
}

// With enterMovesFocus set, Return from unit 1 moves focus to the next unit Tab would reach, which
// is 6. Unit 6 is a default button, yet nothing is clicked.
TEST_F(KeyboardTest, EnterMovesTheFocusWhenTheWindowSaysSo) {
    Load(KeyWindow(false, true));
    widget(1)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), widget(6));
    EXPECT_TRUE(p.calledHandlers().empty());
}

TEST_F(KeyboardTest, EscClosesOnlyWhenTheWindowSaysSo) {
    Load(KeyWindow(false));
    press(Qt::Key_Escape);
    EXPECT_TRUE(p.loaded(kWindow));
    // The fixture owns a single program. It is destroyed and rebuilt in place so the second Load
    // starts fresh, and the fixture's own destructor later ends the rebuilt one.
    p.~WindowTestProgram();
    new (&p) WindowTestProgram;
    Load(KeyWindow(true));
    press(Qt::Key_Escape);
    EXPECT_FALSE(p.loaded(kWindow));
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{0}); // event 1 of the close request
}

// firstOptions gives unit 1 kClaimsKeys, so its ClaimsKey operation answers true for every key.
// With unit 1 focused, Escape is left to it and the window stays loaded even though escCloses is
// on.
TEST_F(KeyboardTest, AKeyTheFocusedUnitClaimsIsLeftToIt) {
    Load(KeyWindow(true, false, probe_option::kClaimsKeys));
    widget(1)->setFocus();
    press(Qt::Key_Escape);
    EXPECT_TRUE(p.loaded(kWindow));
}

TEST_F(KeyboardTest, AltWithALetterPressesTheButtonWhoseCaptionMarksIt) {
    Load(KeyWindow());
    widget(1)->setFocus();
    press(Qt::Key_S, Qt::AltModifier);
    // A button widget's own mnemonic may take the key first; either way the unit is clicked.
    EXPECT_TRUE(Pump([&] { return !p.calledHandlers().empty(); }));
    // Only unit 6's caption marks a letter (&S). Alt+Q matches no caption, so after the events are
    // pumped the handler list still holds a single 6.
    press(Qt::Key_Q, Qt::AltModifier);
    Pump([] { return true; });
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{6});
}

// Only unit 7, of the type flagged to be offered messages, counts key presses in OfferMessage. It
// sees X and Y while unit 1 holds focus. Unit 1 is a plain probe and is never offered them, so it
// counts 0.
TEST_F(KeyboardTest, UnitsFlaggedForMessagesAreOfferedTheWindowsKeys) {
    Load(KeyWindow());
    widget(1)->setFocus();
    press(Qt::Key_X);
    press(Qt::Key_Y);
    EXPECT_EQ(p.probe(kWindow, Unit(7))->offered, 2);
    EXPECT_EQ(p.probe(kWindow, Unit(1))->offered, 0);
}

// Units 2 and 3 are option buttons between plain buttons 1 and 4. Down moves only within that
// group and selects the unit it reaches. Selecting raises the unit's event 0, whose handlers are 3
// and then 2, per their records.
TEST_F(KeyboardTest, ArrowsMoveAndSelectWithinAGroupOfOptionButtons) {
    constexpr uint32_t v = rt::kUnitVisible;
    Load(Window(kWindow,
                {WindowRecord(Keys(false, false), 0, 0, 400, 300), ProbeRecord(Unit(1), kProbeType, {0, 0, 60, 20}, v),
                 ProbeRecord(Unit(2), kProbeOptionType, {0, 30, 60, 20}, v, {{0, 2}}),
                 ProbeRecord(Unit(3), kProbeOptionType, {0, 60, 60, 20}, v, {{0, 3}}),
                 ProbeRecord(Unit(4), kProbeType, {0, 90, 60, 20}, v)}));
    widget(2)->setFocus();
    press(Qt::Key_Down);
    EXPECT_EQ(focus(), widget(3));
    press(Qt::Key_Down); // wraps within the group, never to the plain buttons around it
    EXPECT_EQ(focus(), widget(2));
    EXPECT_EQ(p.calledHandlers(), (std::vector<int32_t>{3, 2}));
}

} // namespace
} // namespace window_tests
