/*
 * These tests run the core PopupMenu command against a loaded tool window and check the menu it
 * shows, where it opens, and which handler a choice reaches. PopupDriver queues a zero-delay timer
 * before each call. That timer fires inside the event loop the popup runs while it is open, so it
 * can read and drive the menu before the command returns. program.calls records every handler the
 * program runs. PopupPosition, the rule for placing the menu, is also tested directly with plain
 * points.
 */
#include "CoreUnitsProgram.h"

#include "units/CoreLibrary.h"
#include "units/PopupMenu.h"

#include "runtime/Gates.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace units {
namespace {

using namespace core_unit_tests;

// Runs `step` on the popup that the next PopupMenu shows; records whether one came.
struct PopupDriver {
    bool shown = false;
    QPoint position;
    QStringList texts; // action texts, separators as "-"

    void onNextPopup(std::function<void(QMenu*)> step) {
        // The timer fires only once control reaches an event loop, which here is the open popup's
        // loop. If no popup appears while SpinUntil waits, shown stays false and step never runs.
        QTimer::singleShot(0, [this, step = std::move(step)] {
            QMenu* menu = nullptr;
            SpinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
            if (!menu)
                return;
            shown = true;
            position = menu->pos();
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            step(menu);
        });
    }
};

// When the menu opens no item is highlighted, so the first Down press picks the first item. Three
// presses therefore choose the third item, as the first test expects.
void ChooseWithKeys(QMenu* menu, int downPresses) {
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
}

void ClickAction(QMenu* menu, const QString& text) {
    // Clicks the centre of every action whose text matches. If no action matches, nothing is
    // clicked.
    for (QAction* action : menu->actions())
        if (action->text() == text)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Runs the core command as the tool does: PopupMenu(window, menu item, x?, y?).
void Popup(uint32_t itemId, std::optional<int32_t> x = {}, std::optional<int32_t> y = {}) {
    // An x or y that is not given is passed as an omitted argument, not as 0.
    rt::Triplet args[] = {
        rt::Triplet::Unit(kWindow, rt::kWindowRecordId, rt::kTypeWindow),
        rt::Triplet::Unit(kWindow, itemId, rt::kTypeMenu),
        x ? rt::Triplet::Int(*x) : rt::Triplet::Omitted(),
        y ? rt::Triplet::Int(*y) : rt::Triplet::Omitted(),
    };
    rt::CallCoreCommand(kCoreCommands[static_cast<size_t>(rt::CoreCommand::PopupMenu)], 4, args);
}

// Lets everything already queued run (a command posted by the popup, say).
void DrainQueuedEvents() {
    bool drained = false;
    // A zero-delay timer is queued behind every event that is already posted, so once it has
    // fired, those events have run.
    QTimer::singleShot(0, [&] { drained = true; });
    ASSERT_TRUE(SpinUntil([&] { return drained; }));
}

class PopupMenuTest : public ::testing::Test {
protected:
    void start(rt::TemplateWindow window = ToolWindow()) {
        // The program is started with the window and then loaded, and every test needs both steps
        // before it calls Popup.
        program.Start({std::move(window)});
        program.Load();
    }

    CoreUnitsProgram program;
    PopupDriver driver;
};

TEST_F(PopupMenuTest, ThirdItemRaisesOnlyItsOwnEvent) {
    start();
    driver.onNextPopup([](QMenu* menu) { ChooseWithKeys(menu, 3); });
    Popup(kParcelMenu);
    DrainQueuedEvents();
    ASSERT_TRUE(driver.shown);
    EXPECT_EQ(driver.texts, QStringList({QString::fromUtf8("复制快递单号"), QString::fromUtf8("复制快递信息"),
                                         QString::fromUtf8("复制快递公司"), QString::fromUtf8("复制单号 和 信息"),
                                         QString::fromUtf8("复制单号 信息 和 公司")}));
    // Exactly one call: choosing an item raises only that item's handler.
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].handler, kFirstMenuItemSelected + 2);
    EXPECT_EQ(program.calls[0].unitId, kMenuItems[2]);
}

TEST_F(PopupMenuTest, ClosingWithoutAChoiceRaisesNothing) {
    start();
    driver.onNextPopup([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    Popup(kParcelMenu);
    DrainQueuedEvents();
    EXPECT_TRUE(driver.shown);
    EXPECT_TRUE(program.calls.empty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PopupMenuTest, OpensNearTheCursorUnlessGivenACoordinate) {
    start();
    // The cursor is placed at a point inside the window. The assertion makes sure the platform
    // really moved it there, because the position checks below depend on it.
    const QPoint cursor = program.topLevel()->mapToGlobal(QPoint(100, 120));
    QCursor::setPos(cursor);
    ASSERT_EQ(QCursor::pos(), cursor);

    driver.onNextPopup([](QMenu* menu) { menu->close(); });
    Popup(kParcelMenu);
    // The driver's timer runs and closes the menu while Popup is still open, so the position is
    // already recorded when Popup returns.
    EXPECT_EQ(driver.position, cursor + QPoint(3, 3));

    driver.onNextPopup([](QMenu* menu) { menu->close(); });
    Popup(kParcelMenu, 40, std::nullopt);
    // Only x is given, so x is used as it is and y comes from the cursor plus 3.
    EXPECT_EQ(driver.position, QPoint(40, cursor.y() + 3));

    driver.onNextPopup([](QMenu* menu) { menu->close(); });
    Popup(kParcelMenu, 40, 50);
    EXPECT_EQ(driver.position, QPoint(40, 50));
    EXPECT_TRUE(program.calls.empty());
}

TEST(PopupPosition, CursorOffsetOrGivenCoordinates) {
    struct Case {
        std::optional<int32_t> x, y;
        QPoint expected;
    };
    const Case cases[] = {
        {{}, {}, {13, 23}}, {5, {}, {5, 23}}, {{}, 7, {13, 7}}, {0, 0, {0, 0}}, {-4, 900, {-4, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupPosition({10, 20}, c.x, c.y), c.expected);
}

TEST_F(PopupMenuTest, HiddenItemsAreLeftOutButKeepTheirCommandIds) {
    rt::TemplateWindow window = ToolWindow();
    // Under "快递": A, a hidden B, a separator, a disabled C, and D with E and a checked F under it.
    constexpr uint32_t kA = 0x26010101, kB = 0x26010102, kSep = 0x26010103, kC = 0x26010104, kD = 0x26010105,
                       kE = 0x26010106, kF = 0x26010107;
    size_t at = static_cast<size_t>(window.findRecord(kMenuItems[0]));
    // The five item records starting at the first menu item are replaced with the seven records
    // below. Level 2 places E and F in D's submenu.
    window.records.erase(window.records.begin() + static_cast<long>(at),
                         window.records.begin() + static_cast<long>(at) + 5);
    window.records.insert(window.records.begin() + static_cast<long>(at),
                          {
                              MenuRecord(kA, 1, "A", 0, kFirstSpareHandler),
                              MenuRecord(kB, 1, "B", rt::kMenuItemHidden, kFirstSpareHandler + 1),
                              MenuRecord(kSep, 1, "-"),
                              MenuRecord(kC, 1, "C", rt::kMenuItemDisabled, kFirstSpareHandler + 2, 3),
                              MenuRecord(kD, 1, "D"),
                              MenuRecord(kE, 2, "E", 0, kFirstSpareHandler + 3),
                              MenuRecord(kF, 2, "F", rt::kMenuItemChecked, kFirstMenuItemSelected),
                          });
    start(std::move(window));

    std::optional<bool> cDisabled, fChecked;
    driver.onNextPopup([&](QMenu* menu) {
        // The hidden B is left out, so the actions are A, separator, C, D. Index 2 is therefore C,
        // and D's submenu holds E then F.
        cDisabled = !menu->actions()[2]->isEnabled();
        QMenu* sub = menu->actions()[3]->menu();
        ASSERT_NE(sub, nullptr);
        ClickAction(menu, QStringLiteral("D"));
        ASSERT_TRUE(SpinUntil([&] { return sub->isVisible(); }));
        fChecked = sub->actions()[1]->isChecked();
        ClickAction(sub, QStringLiteral("F"));
    });
    Popup(kParcelMenu);
    DrainQueuedEvents();
    // C's text carries its shortcut after a tab.
    EXPECT_EQ(driver.texts, QStringList({"A", "-", "C\tCtrl+C", "D"}));
    EXPECT_EQ(cDisabled, true);
    EXPECT_EQ(fChecked, true);
    ASSERT_EQ(program.calls.size(), 1u);
    // Clicking F in the submenu reaches F's own handler, and that is the only call.
    EXPECT_EQ(program.calls[0].unitId, kF);
}

TEST_F(PopupMenuTest, NothingOpensForAnUnknownItemALeafOrAnUnloadedWindow) {
    start();
    // A popup that did open would still be open when this timer runs inside its loop.
    bool opened = false;
    // The timer is queued before Popup. If a menu does open, the timer runs inside its loop, marks
    // opened and closes it, so Popup can return.
    auto closeAnyPopup = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
    };
    // The items tried are a leaf item, an id with no record, and a unit that is not a menu.
    for (uint32_t item : {kMenuItems[0], 0x26019999u, kStartButton}) {
        closeAnyPopup();
        Popup(item);
        DrainQueuedEvents();
        EXPECT_FALSE(opened) << std::hex << item;
    }
    rt::Triplet args[] = {rt::Triplet::Unit(0x52010002, rt::kWindowRecordId, rt::kTypeWindow),
                          rt::Triplet::Unit(0x52010002, kParcelMenu, rt::kTypeMenu)};
    closeAnyPopup();
    // This window was never loaded, so the command must show nothing and call no handler.
    rt::CallCoreCommand(kCoreCommands[static_cast<size_t>(rt::CoreCommand::PopupMenu)], 2, args);
    DrainQueuedEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(program.calls.empty());
}

} // namespace
} // namespace units
