// The window's keys as a desktop delivers them: an X server with a window manager that
// gives the window its frame and the keyboard focus, and keys typed through the server.
// These tests run only on such a display (the desktop test run starts one); elsewhere
// they are skipped.

#include "tests/app/ToolFixture.h"
#include "tests/app/window/OnADesktop.h"

#include "app/view/MainWindowIds.h"

#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;

class OnDesktop : public ToolFixture {
protected:
    void SetUp() override {
        if (!OnADesktop())
            GTEST_SKIP() << "needs an X display with a window manager";
        ToolFixture::SetUp();
        QWidget* window = Window();
        ASSERT_NE(window, nullptr);
        // The window manager has framed the window and given it the focus.
        const std::string id = std::to_string(window->winId());
        ASSERT_EQ(std::system(("xdotool windowactivate --sync " + id).c_str()), 0);
        ASSERT_TRUE(Pump([&] { return window->isActiveWindow() && window->frameGeometry() != window->geometry(); }));
    }

    // Types keys through the X server (xdotool's names, e.g. "Tab", "shift+F10").
    static void Type(const std::string& keys) {
        ASSERT_EQ(std::system(("xdotool key --clearmodifiers " + keys).c_str()), 0) << keys;
    }

    static QWidget* UnitWidget(uint32_t id) { return rt::FindUnit(kWindow, id)->widget(); }
    static QAbstractItemView* ListView() { return UnitWidget(kList)->findChild<QAbstractItemView*>(); }

    // The unit whose widget holds the focus, or 0.
    static uint32_t FocusedUnit() {
        QWidget* focus = QApplication::focusWidget();
        for (uint32_t id : {kStartButton, kStopButton, kExportExcelButton, kExportTextButton, kList}) {
            QWidget* widget = UnitWidget(id);
            if (focus && (focus == widget || widget->isAncestorOf(focus)))
                return id;
        }
        return 0;
    }

    void DropRows(int count) {
        std::string numbers;
        for (int i = 0; i < count; ++i)
            numbers += "R" + std::to_string(100 + i) + "\r\n";
        Drop(WriteFile("numbers.txt", numbers));
        ASSERT_EQ(RowCount(), count);
    }
};

TEST_F(OnDesktop, TabFollowsTheReadingOrderAcrossTheButtonsThenTheList) {
    UnitWidget(kStartButton)->setFocus();
    ASSERT_TRUE(Pump([] { return FocusedUnit() == kStartButton; }));
    const uint32_t order[] = {kStopButton, kExportExcelButton, kExportTextButton, kList, kStartButton};
    for (uint32_t expected : order) {
        const uint32_t before = FocusedUnit();
        Type("Tab");
        EXPECT_TRUE(Pump([&] { return FocusedUnit() != before; })) << "Tab after unit " << std::hex << before;
        EXPECT_EQ(FocusedUnit(), expected) << std::hex << FocusedUnit();
    }
    Type("shift+Tab");
    EXPECT_TRUE(Pump([] { return FocusedUnit() == kList; })) << std::hex << FocusedUnit();
}

TEST_F(OnDesktop, TheMenuKeyAndShiftF10OpenThePopupAtTheSelectedRowAndItActsOnThatRow) {
    DropRows(12);
    for (const char* keys : {"Menu", "shift+F10"}) {
        const int32_t row = std::string(keys) == "Menu" ? 3 : 9;
        rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, static_cast<uint32_t>(row));
        ListView()->setFocus();
        ASSERT_TRUE(Pump([] { return FocusedUnit() == kList; }));
        QApplication::clipboard()->clear();

        QRect rowArea;
        QPoint menuAt;
        bool chosen = false;
        // The popup runs its own event loop: a timer looks for it from there.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            watch.stop();
            QAbstractItemView* view = ListView();
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            rowArea = QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
            menuAt = menu->geometry().topLeft();
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("复制快递单号"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        watch.start();
        Type(keys);
        ASSERT_TRUE(Pump([&] { return chosen && QApplication::activePopupWidget() == nullptr; })) << keys;
        // The popup opens at the row, not wherever the mouse pointer happens to be.
        EXPECT_LE(std::abs(menuAt.y() - rowArea.bottom()), rowArea.height()) << keys;
        EXPECT_LE(std::abs(menuAt.x() - rowArea.left()), 4) << keys;
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "R" + std::to_string(100 + row)) << keys;
    }
}

TEST_F(OnDesktop, CtrlCOnTheListCopiesTheSelectedRowAsATabSeparatedLine) {
    Drop(WriteFile("numbers.txt", "P1\r\nR2\r\n"));
    RunBatch();
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 1);
    ListView()->setFocus();
    ASSERT_TRUE(Pump([] { return FocusedUnit() == kList; }));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Type("ctrl+c");
    const std::string expected = "2\tR2\t" + SimTraceCell("R2") + "\t" + SimCompany("R2") + "\t异常\n";
    EXPECT_TRUE(Pump([&] { return QApplication::clipboard()->text().toStdString() == expected; }))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(CaptionUtf8(), "已复制选中的行");
}

} // namespace
} // namespace app_testing
