/*
 * Checks the main window that ToolFixture loads against its fixed design: caption, size, four
 * buttons, list columns, an empty list with no selection and no visible menu bar. A second test
 * checks that Esc closes the window. Buttons are looked up through the runtime by window and unit
 * id, then cast to Qt buttons so their text, geometry and state can be read.
 */
#include "ToolFixture.h"

#include "app/MainWindowIds.h"

#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

namespace app_testing {
namespace {

using namespace app::ids;

class MainWindow : public ToolFixture {};

TEST_F(MainWindow, MatchesItsDesign) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // CaptionUtf8 reads the title through the runtime and converts it from GBK.
    EXPECT_EQ(CaptionUtf8(), "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
    EXPECT_EQ(window->width(), 774);
    EXPECT_EQ(window->height(), 457);

    struct ButtonCase {
        uint32_t id;
        const char* caption;
        QRect geometry;
    };
    const ButtonCase buttons[] = {
        {kStartButton, "开始查询", {6, 3, 142, 32}},
        {kStopButton, "停止查询", {158, 3, 142, 32}},
        {kExportExcelButton, "导出查询记录（excel）", {311, 3, 142, 32}},
        {kExportTextButton, "导出查询记录（txt）", {464, 3, 142, 32}},
    };
    for (const ButtonCase& b : buttons) {
        rt::UnitObject* unit = rt::FindUnit(kWindow, b.id);
        // An id missing from the window template gives null; the ASSERT ends the whole test, not
        // just this case.
        ASSERT_NE(unit, nullptr) << b.caption;
        auto* button = qobject_cast<QAbstractButton*>(unit->widget());
        ASSERT_NE(button, nullptr) << b.caption;
        EXPECT_EQ(button->text().toStdString(), b.caption);
        EXPECT_EQ(button->geometry(), b.geometry) << b.caption;
        EXPECT_TRUE(button->isEnabled());
    }

    const auto list = ListRef();
    ASSERT_EQ(units::call::GetColumnCount(list), 4);
    const char* titles[] = {"编号", "单号", "地点和跟踪进度", "快递公司"};
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(rt::GbkToUtf8(units::call::GetColumnTitle(list, c).view()), titles[c]);
    EXPECT_EQ(RowCount(), 0);
    // With no rows, the list reports -1 as its current selection.
    EXPECT_EQ(static_cast<int32_t>(rt::GetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1)), -1);

    // The only top-level menu is hidden: no menu bar shows.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        EXPECT_FALSE(bar->isVisible() && !bar->actions().isEmpty());
}

TEST_F(MainWindow, EscClosesTheWindow) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    // The window must be active and the key sent to the focused widget, because Qt delivers key
    // events to the widget with focus.
    QApplication::setActiveWindow(window);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    // Closing is seen only after events are pumped; Pump waits until the runtime no longer has the
    // window loaded, for up to the default 20 seconds.
    EXPECT_TRUE(Pump([&] { return !WindowLoaded(); }));
}

} // namespace
} // namespace app_testing
