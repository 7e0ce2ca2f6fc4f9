/*
 * Tests how rt::LoadWindow turns a template window into live Qt widgets, unit objects and menus.
 * Every test builds its own WindowTestProgram, gives Start a list of template windows made with
 * the record helpers, and loads one of them. It then checks the widgets, the probe units, the
 * Creations() log and the handler calls that the program recorded. The cases cover creation order
 * and control ids, the menu bar and popups, and events raised during and after loading. They also
 * cover undoing a failed load, placeholder units, style and flag mapping, and modal loading.
 */
#include "WindowTestProgram.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace window_tests {
namespace {

using rt::EventBinding;

// Only the border and title are set; every other field keeps its default. The title goes through
// Utf8ToGbk because the template stores its strings as GBK.
rt::WindowTypeData FixedWindow(std::string_view titleUtf8 = "") {
    rt::WindowTypeData d;
    d.border = rt::WindowBorder::Fixed;
    d.title = rt::Utf8ToGbk(titleUtf8);
    return d;
}

// Builds probe type data from option bits and a GBK caption, for the typeData argument of
// ProbeRecord, as with probe_option::kRaiseOnLoad further down.
std::vector<std::byte> Caption(std::string_view utf8, uint32_t options = 0) {
    return ProbeTypeData(options, rt::Utf8ToGbk(utf8));
}

// A window with three probes and a menu whose only top-level menu is hidden.
rt::TemplateWindow ThreeProbesAndHiddenMenu() {
    // MenuRecord levels nest items: level 0 is a top-level menu and level 1 items belong to the
    // nearest level 0 above them. "-" is a separator. The trailing numbers are the handler offset
    // and the shortcut code, so item 5 calls handler 9 and item 7 has shortcut code 3.
    return Window(kWindow, {
                               WindowRecord(FixedWindow("三个"), 10, 20, 400, 300),
                               ProbeRecord(Unit(1), kProbeType, {5, 5, 80, 24}, rt::kUnitVisible),
                               ProbeRecord(Unit(2), kProbeType, {5, 40, 80, 24}, rt::kUnitVisible),
                               ProbeRecord(Unit(3), kProbeType, {5, 80, 90, 30}, rt::kUnitVisible),
                               MenuRecord(MenuItem(4), 0, "弹出", rt::kMenuItemHidden),
                               MenuRecord(MenuItem(5), 1, "复制", 0, 9),
                               MenuRecord(MenuItem(6), 1, "-"),
                               MenuRecord(MenuItem(7), 1, "全部", rt::kMenuItemDisabled | rt::kMenuItemChecked, 10, 3),
                           });
}

// Units are created in reverse record order, and the only top-level menu is hidden, so the window
// gets no menu bar at all.
TEST(WindowLoad, CreatesUnitsLastToFirstWithControlIdsGeometryAndNoMenuBar) {
    WindowTestProgram p;
    p.Start({ThreeProbesAndHiddenMenu()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));

    // Creations() logs only the three probe units; the window record adds no entry.
    ASSERT_EQ(Creations().size(), 3u);
    EXPECT_EQ(Creations()[0].unitId, Unit(3));
    EXPECT_EQ(Creations()[1].unitId, Unit(2));
    EXPECT_EQ(Creations()[2].unitId, Unit(1));
    // Control ids step by ten in creation order, so Unit(3), the last record, is created first and
    // gets 100.
    EXPECT_EQ(Creations()[0].controlId, 100);
    EXPECT_EQ(Creations()[1].controlId, 110);
    EXPECT_EQ(Creations()[2].controlId, 120);

    auto* top = static_cast<QMainWindow*>(p.topLevel(kWindow));
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    // The stored left and top (10, 20) become the outer frame's top-left corner.
    EXPECT_EQ(top->frameGeometry().topLeft(), QPoint(10, 20));
    // The stored size is the outer one; the platform's frame (if any) comes off the client area.
    EXPECT_EQ(top->frameGeometry().size(), QSize(400, 300));
    EXPECT_EQ(top->windowTitle(), QString::fromUtf8("三个"));
    EXPECT_EQ(top->menuWidget(), nullptr);
    // A unit's stored rectangle is used unchanged as its widget geometry.
    EXPECT_EQ(p.probe(kWindow, Unit(3))->widget()->geometry(), QRect(5, 80, 90, 30));
    EXPECT_TRUE(p.probe(kWindow, Unit(1))->widget()->isVisible());
}

// Hiding a top-level menu keeps it off the bar, but its children can still be built into a popup
// from its record index.
TEST(WindowLoad, HiddenTopLevelMenuKeepsItsItemsForPopups) {
    WindowTestProgram p;
    p.Start({ThreeProbesAndHiddenMenu()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    rt::LoadedWindow& live = *p.system().windows().loaded(kWindow);

    // The popup has no parent, so the unique_ptr owns it and deletes it at the end of the test.
    std::unique_ptr<QMenu> popup(rt::BuildPopupMenu(live.records(), live.recordIndex(MenuItem(4)), kWindow, nullptr));
    ASSERT_NE(popup, nullptr);
    QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("复制"));
    EXPECT_TRUE(actions[1]->isSeparator());
    // Shortcut code 3 appears after a tab as "Ctrl+C", and the disabled and checked flags carry
    // over to the action.
    EXPECT_EQ(actions[2]->text(), QString::fromUtf8("全部\tCtrl+C"));
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[2]->isChecked());

    // Command ids count from 20000 over all menu items, the hidden top-level one included.
    EXPECT_EQ(rt::MenuCommandRecord(live.records(), 20001), live.recordIndex(MenuItem(5)));
    // The call is logged with the menu item as the event's source unit.
    actions[0]->trigger();
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.calls()[0].handler, 9);
    EXPECT_EQ(p.calls()[0].unitId, MenuItem(5));
}

// The hidden top-level 隐藏 and its child 乙 are left out of the bar. The disabled 帮助 stays on the
// bar but greyed. The level-2 item turns 最近 into a submenu.
TEST(WindowLoad, VisibleMenusFormTheMenuBarWithSeparatorsFlagsAndShortcutNames) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {
                                 WindowRecord(FixedWindow(), 0, 0, 300, 200),
                                 MenuRecord(MenuItem(1), 0, "文件"),
                                 MenuRecord(MenuItem(2), 1, "打开", 0, 1, 15),
                                 MenuRecord(MenuItem(3), 1, "-"),
                                 MenuRecord(MenuItem(4), 1, "最近"),
                                 MenuRecord(MenuItem(5), 2, "甲", rt::kMenuItemChecked),
                                 MenuRecord(MenuItem(6), 0, "隐藏", rt::kMenuItemHidden),
                                 MenuRecord(MenuItem(7), 1, "乙"),
                                 MenuRecord(MenuItem(8), 0, "帮助", rt::kMenuItemDisabled),
                             })});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    auto* bar = static_cast<QMainWindow*>(p.topLevel(kWindow))->menuWidget();
    ASSERT_NE(bar, nullptr);
    QList<QAction*> top = bar->actions();
    // Two of the three top-level items are on the bar, because the hidden one is dropped.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QString::fromUtf8("文件"));
    EXPECT_EQ(top[1]->text(), QString::fromUtf8("帮助"));
    EXPECT_FALSE(top[1]->isEnabled());
    QList<QAction*> file = top[0]->menu()->actions();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0]->text(), QString::fromUtf8("打开\tCtrl+O"));
    EXPECT_TRUE(file[1]->isSeparator());
    ASSERT_NE(file[2]->menu(), nullptr);
    EXPECT_TRUE(file[2]->menu()->actions()[0]->isChecked());

    // Ctrl+O is the accelerator of 打开 (handler 1).
    QTest::keyClick(p.topLevel(kWindow), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{1});
}

// Each binding is a {event, handler offset} pair: the window binds events 0, 3 and 4 to handlers
// 0, 1 and 2. The probe raises event 7 while it loads, and because of kRaiseOnLoad, handler 3 must
// not run then.
TEST(WindowLoad, RaisesEvents0Then3Then4AfterLoadingAndDropsEventsRaisedWhileLoading) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {
                                 WindowRecord(FixedWindow(), 0, 0, 300, 200, {{0, 0}, {3, 1}, {4, 2}}),
                                 ProbeRecord(Unit(1), kProbeType, {0, 0, 50, 20}, rt::kUnitVisible, {{7, 3}},
                                             Caption("", probe_option::kRaiseOnLoad)),
                             })});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    // After 0, 3 and 4 of the load, only event 4 follows: the shown window's client size.
    std::vector<int32_t> called = p.calledHandlers();
    ASSERT_GE(called.size(), 3u);
    // Handlers 0, 1, 2 mean that events 0, 3 and 4 were raised in that order once loading
    // finished.
    EXPECT_EQ(std::vector<int32_t>(called.begin(), called.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    // Any later call may only be handler 2 (event 4). Handler 3 never appearing shows that the
    // probe's load-time event was dropped.
    for (size_t i = 3; i < called.size(); ++i)
        EXPECT_EQ(called[i], 2);
    // The suspension counter must be back to zero, or later events would be swallowed too.
    EXPECT_EQ(rt::RuntimeApp::Instance().eventSuspension.load(), 0);
    // The probe received UnitLoaded first and then UnitShown.
    EXPECT_EQ(p.probe(kWindow, Unit(1))->messages,
              (std::vector<rt::PrivateMessage>{rt::PrivateMessage::UnitLoaded, rt::PrivateMessage::UnitShown}));

    // The probe's binding works once loading is over.
    p.clearCalls();
    // Event 7 with argument 5 reaches handler 3 through the {7, 3} binding, with its arguments
    // passed through unchanged.
    p.probe(kWindow, Unit(1))->RaiseEvent(7, {5});
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.calls()[0].handler, 3);
    EXPECT_EQ(p.calls()[0].args, std::vector<uint64_t>{5});
}

// Handler 0 destroys the window during event 0. LoadWindow still reports success, but the window
// is gone and handlers 1 and 2 never run.
TEST(WindowLoad, AHandlerThatDestroysTheWindowStopsTheLoadedEvents) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {WindowRecord(FixedWindow(), 0, 0, 300, 200, {{0, 0}, {3, 1}, {4, 2}})})});
    p.script[0] = [](auto) {
        rt::DestroyWindow(kWindow);
        return std::nullopt;
    };
    EXPECT_TRUE(rt::LoadWindow(kWindow));
    EXPECT_FALSE(p.loaded(kWindow));
    EXPECT_EQ(p.calledHandlers(), std::vector<int32_t>{0});
}

// Loading a window that is already live reuses its top-level widget and restores it from
// minimized. It creates no new units, so Creations() stays at 3.
TEST(WindowLoad, SecondLoadOnlyBringsTheWindowForward) {
    WindowTestProgram p;
    p.Start({ThreeProbesAndHiddenMenu()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* first = p.topLevel(kWindow);
    first->showMinimized();
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    EXPECT_EQ(p.topLevel(kWindow), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(Creations().size(), 3u);
}

// Creation runs last to first, so Unit(3) is made first and then Unit(2) fails. Unit(1) is never
// created, and Unit(3) is torn down again.
TEST(WindowLoad, FailedCreationUndoesEverythingAndLeavesTheTemplateAlone) {
    WindowTestProgram p;
    p.Start({Window(kWindow, {
                                 WindowRecord(FixedWindow(), 0, 0, 300, 200),
                                 ProbeRecord(Unit(1), kProbeType, {0, 0, 50, 20}, rt::kUnitVisible),
                                 ProbeRecord(Unit(2), kProbeFailingType, {0, 0, 50, 20}, rt::kUnitVisible),
                                 ProbeRecord(Unit(3), kProbeType, {0, 0, 50, 20}, rt::kUnitVisible),
                                 MenuRecord(MenuItem(4), 0, "文件"),
                             })});
    // A copy of the stored template is taken before the load, to show the failed load left it
    // unchanged.
    rt::TemplateWindow before = p.system().windows().find(kWindow)->model;
    int topLevelsBefore = QApplication::topLevelWidgets().size();

    EXPECT_FALSE(rt::LoadWindow(kWindow));
    EXPECT_FALSE(p.loaded(kWindow));
    EXPECT_EQ(Creations().size(), 1u); // Unit(3) was made and is gone again
    EXPECT_EQ(rt::RuntimeApp::Instance().eventSuspension.load(), 0);
    EXPECT_TRUE(p.system().windows().find(kWindow)->model == before);
    // Destroyed top-level widgets only go away once garbage is collected, so the count is compared
    // after this call.
    p.system().CollectGarbage();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelsBefore);
    EXPECT_FALSE(rt::LoadWindow(kWindow)); // and a later load tries again
    // The retry again creates Unit(3) and fails on Unit(2), which adds one more creation.
    EXPECT_EQ(Creations().size(), 2u);
}

TEST(WindowLoad, UnknownWindowAndVanishedOwnerFailTheLoad) {
    WindowTestProgram p;
    p.Start({ThreeProbesAndHiddenMenu()});
    // The id matches no window in the template.
    EXPECT_FALSE(rt::LoadWindow(0x52019999));
    // The owner id 4242 names no live window, so the load is refused.
    EXPECT_FALSE(rt::LoadWindow(kWindow, false, 4242));
    EXPECT_FALSE(p.loaded(kWindow));
}

// Library 3 is null in the program's library list, so a unit of that type becomes a QLabel
// placeholder. It shows red, centred fixed text, has no background fill and keeps the stored
// geometry. Its {-1, 0} binding is never raised.
TEST(WindowLoad, UnitOfAMissingLibraryIsARedPlaceholder) {
    WindowTestProgram p;
    p.Start(
        {Window(kWindow, {
                             WindowRecord(FixedWindow(), 0, 0, 300, 200),
                             ProbeRecord(Unit(1), kMissingLibraryType, {10, 10, 200, 30}, rt::kUnitVisible, {{-1, 0}}),
                         })});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    // It raises no events: a click on it neither calls the binding nor fails.
    QTest::mouseClick(p.unit(kWindow, Unit(1))->widget(), Qt::LeftButton);
    EXPECT_TRUE(p.calls().empty());
    auto* label = qobject_cast<QLabel*>(p.unit(kWindow, Unit(1))->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("因所在支持库载入出错而无法创建"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(label->geometry(), QRect(10, 10, 200, 30));
}

// kUnitVisible, kUnitDisabled and kUnitTabStop map to the style bits kVisible, kDisabled and
// kTabStop. With flags 0 the unit gets style 0 and its widget stays hidden.
TEST(WindowLoad, VisibilityDisabledAndTabStopFlagsShapeTheUnits) {
    WindowTestProgram p;
    p.Start({Window(
        kWindow,
        {
            WindowRecord(FixedWindow(), 0, 0, 300, 200),
            ProbeRecord(Unit(1), kProbeType, {0, 0, 50, 20}, 0),
            ProbeRecord(Unit(2), kProbeType, {0, 30, 50, 20}, rt::kUnitVisible | rt::kUnitDisabled | rt::kUnitTabStop),
            ProbeRecord(Unit(3), kProbeFunctionType, {0, 0, 0, 0}, rt::kUnitVisible | rt::kUnitTabStop),
        })});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    EXPECT_FALSE(p.probe(kWindow, Unit(1))->widget()->isVisible());
    EXPECT_EQ(p.probe(kWindow, Unit(1))->createStyle, 0u);
    EXPECT_EQ(p.probe(kWindow, Unit(2))->createStyle, rt::style::kVisible | rt::style::kDisabled | rt::style::kTabStop);
    EXPECT_FALSE(p.probe(kWindow, Unit(2))->widget()->isEnabled());
    // A function unit gets no style bits but the tab stop, and no widget.
    EXPECT_EQ(p.probe(kWindow, Unit(3))->createStyle, rt::style::kTabStop);
    EXPECT_EQ(p.probe(kWindow, Unit(3))->widget(), nullptr);
}

// Unit(3) names Unit(2) as its parent, so its widget is a child of Unit(2)'s widget with
// coordinates relative to it. Unit(4) is in the container's childIds, and the test expects it not
// to be visible despite kUnitVisible.
TEST(WindowLoad, ContainersParentTheirUnitsAndRecordOrderIsTopFirst) {
    WindowTestProgram p;
    auto inner = ProbeRecord(Unit(3), kProbeType, {2, 2, 20, 10}, rt::kUnitVisible);
    inner.unit()->parentId = Unit(2);
    auto container = ProbeRecord(Unit(2), kProbeType, {0, 0, 100, 100}, rt::kUnitVisible);
    container.unit()->childIds = {Unit(4)};
    auto hidden = ProbeRecord(Unit(4), kProbeType, {2, 20, 20, 10}, rt::kUnitVisible);
    hidden.unit()->parentId = Unit(2);
    p.Start({Window(kWindow,
                    {WindowRecord(FixedWindow(), 0, 0, 300, 200),
                     ProbeRecord(Unit(1), kProbeType, {0, 0, 100, 100}, rt::kUnitVisible), container, inner, hidden})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w1 = p.unit(kWindow, Unit(1))->widget();
    QWidget* w2 = p.unit(kWindow, Unit(2))->widget();
    EXPECT_EQ(p.unit(kWindow, Unit(3))->widget()->parentWidget(), w2);
    EXPECT_EQ(p.unit(kWindow, Unit(3))->widget()->geometry(), QRect(2, 2, 20, 10));
    EXPECT_FALSE(p.unit(kWindow, Unit(4))->widget()->isVisible());
    // Children are in stacking order, the topmost last.
    QObjectList order = w1->parentWidget()->children();
    EXPECT_GT(order.indexOf(w1), order.indexOf(w2));
}

// One window style case: every flag in present must be set and every flag in absent must be clear.
struct StyleCase {
    const char* name;
    rt::WindowTypeData data;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
};

// Each case gets a fresh program. SCOPED_TRACE names the failing case.
TEST(WindowStyle, FlagsFollowBorderBoxesControlBoxCloseAndTopmost) {
    rt::WindowTypeData toolNoBox;
    toolNoBox.border = rt::WindowBorder::FixedToolWindow;
    toolNoBox.controlBox = false;
    rt::WindowTypeData noClose;
    noClose.closeAllowed = false;
    noClose.maximiseBox = true;
    noClose.alwaysOnTop = true;
    rt::WindowTypeData borderless;
    borderless.border = rt::WindowBorder::None;
    const StyleCase cases[] = {
        {"tool window without control box", toolNoBox, Qt::Tool,
         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint},
        {"close not allowed, maximise box, topmost", noClose,
         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint,
         Qt::WindowCloseButtonHint},
        {"no border", borderless, Qt::FramelessWindowHint, Qt::WindowTitleHint},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowTestProgram p;
        p.Start({Window(kWindow, {WindowRecord(c.data, 0, 0, 300, 200)})});
        ASSERT_TRUE(rt::LoadWindow(kWindow));
        Qt::WindowFlags flags = p.topLevel(kWindow)->windowFlags();
        EXPECT_EQ(flags & c.present, c.present);
        EXPECT_EQ(flags & c.absent, Qt::WindowFlags());
    }
}

// The centred start position overrides the stored 5000, 5000. The fixed border pins the minimum
// and maximum sizes together. showInTaskbar false parents the window to the hidden owner.
// 0x000000FF read as 0x00BBGGRR is red. The resizable window with default data has no parent and
// can be resized, and its client area takes the palette's Button colour.
TEST(WindowStyle, FixedSizeCentringTaskbarOwnerAndBackground) {
    rt::WindowTypeData data = FixedWindow("标题");
    data.startPosition = rt::StartPosition::Centred;
    data.showInTaskbar = false;
    data.backgroundColour = 0x000000FF; // red as 0x00BBGGRR
    rt::WindowTypeData resizable;
    resizable.border = rt::WindowBorder::Resizable;
    WindowTestProgram p;
    p.Start({Window(kWindow, {WindowRecord(data, 5000, 5000, 300, 200)}),
             Window(kOtherWindow, {WindowRecord(resizable, 1, 2, 300, 200)})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    ASSERT_TRUE(rt::LoadWindow(kOtherWindow));
    QWidget* top = p.topLevel(kWindow);
    QRect screen = top->screen()->availableGeometry();
    // A tolerance of one pixel allows for rounding when the window is centred.
    EXPECT_NEAR(top->geometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(top->geometry().center().y(), screen.center().y(), 1);
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_EQ(top->parentWidget(), p.system().hiddenOwner());
    EXPECT_EQ(p.system().hiddenOwner()->objectName(), "_QX_HideOwner");
    auto* client = p.system().windows().loaded(kWindow)->clientArea();
    EXPECT_EQ(client->palette().color(QPalette::Window), QColor(255, 0, 0));

    QWidget* other = p.topLevel(kOtherWindow);
    EXPECT_EQ(other->parentWidget(), nullptr);
    EXPECT_NE(other->minimumSize(), other->maximumSize());
    EXPECT_EQ(p.system().windows().loaded(kOtherWindow)->clientArea()->palette().color(QPalette::Window),
              client->palette().color(QPalette::Button));
}

// A modal load (last argument true) only returns after that window closes. So the zero-delay timer
// runs inside the modal wait: it records that kWindow was disabled and then closes kOtherWindow.
TEST(WindowLoad, ModalLoadDisablesOtherWindowsUntilItCloses) {
    WindowTestProgram p;
    p.Start({ThreeProbesAndHiddenMenu(), Window(kOtherWindow, {WindowRecord(FixedWindow(), 0, 0, 100, 100)})});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    bool disabledWhileModal = false;
    QTimer::singleShot(0, [&] {
        disabledWhileModal = !p.topLevel(kWindow)->isEnabled();
        rt::RequestWindowClose(kOtherWindow);
    });
    EXPECT_TRUE(rt::LoadWindow(kOtherWindow, false, 0, true));
    EXPECT_TRUE(disabledWhileModal);
    EXPECT_FALSE(p.loaded(kOtherWindow));
    // Once the modal window has closed, the other window is enabled again.
    EXPECT_TRUE(p.topLevel(kWindow)->isEnabled());
}

} // namespace
} // namespace window_tests
