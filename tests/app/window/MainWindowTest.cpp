#include "tests/app/ToolFixture.h"

#include "app/view/MainWindowIds.h"

#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "support/SpinUntil.h"
#include "units/ListViewLibrary.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

namespace app_testing {
namespace {

using namespace app::ids;

using testing_support::spin_until;

class MainWindow : public ToolFixture {};

// The window loaded while PARCEL_SERVICE holds an address the tool cannot use.
class MainWindowWithBadService : public ToolFixture {
protected:
    void SetUp() override {
        ::setenv("PARCEL_SERVICE", "tracking.example/path", 1);
        ToolFixture::SetUp();
    }
    void TearDown() override {
        ToolFixture::TearDown();
        ::setenv("PARCEL_SERVICE", sim_->address().c_str(), 1);
    }
};

TEST_F(MainWindowWithBadService, SaysWhyInTheCaptionAtOnceAndRefusesStart) {
    EXPECT_EQ(CaptionUtf8().rfind("PARCEL_SERVICE 设置无效（“tracking.example/path”）：主机名", 0), 0u)
        << CaptionUtf8();
    EXPECT_TRUE(StartDisabled());
    // Loading numbers, which enables Start otherwise, leaves it refused.
    Drop(WriteFile("numbers.txt", "P1\r\n"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_TRUE(StartDisabled());
}

TEST_F(MainWindow, MatchesItsDesign) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(CaptionUtf8(), "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
    // The stored size is the outer one (frame included where there is a frame).
    EXPECT_TRUE(Pump([&] { return window->frameGeometry().size() == QSize(774, 457); }))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();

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
    EXPECT_EQ(static_cast<int32_t>(rt::GetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1)), -1);

    // The only top-level menu is hidden: no menu bar shows.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        EXPECT_FALSE(bar->isVisible() && !bar->actions().isEmpty());
}

TEST_F(MainWindow, TheListFillsTheClientAreaAndItsColumnsHoldWhatTheyWereDesignedFor) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    auto* client = window->findChild<QWidget*>(QStringLiteral("client"));
    ASSERT_NE(client, nullptr);
    QWidget* list = rt::FindUnit(kWindow, kList)->widget();
    auto fills = [&] { return list->geometry() == QRect(0, 40, client->width(), client->height() - 40); };
    EXPECT_TRUE(Pump(fills)) << "client " << client->width() << "x" << client->height() << ", list " << list->width()
                             << "x" << list->height();
    // Any later change of the window's size keeps it so.
    window->setFixedSize(window->width() + 30, window->height() + 20);
    EXPECT_TRUE(Pump(fills));

    // The longest number of the sample files, in the 120-pixel number column.
    Drop(WriteFile("numbers.txt", "YT2024120100001\r\n"));
    auto* view = list->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    auto* table = qobject_cast<QTableView*>(view);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnWidth(1), 120);
    EXPECT_LE(view->sizeHintForColumn(1), 120) << view->font().family().toStdString();
}

TEST_F(MainWindow, EscClosesTheWindow) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(Pump([&] { return !WindowLoaded(); }));
}

// Runs `step` on the file dialog that the next modal loop shows.
void OnNextFileDialog(std::function<void(QFileDialog*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        QFileDialog* dialog = nullptr;
        spin_until([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; });
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    });
}

// A key as the user types it: to the focused widget of the active window.
void Key(QWidget* window, Qt::Key key) { QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key); }

TEST_F(MainWindow, EscapeAndTabInTheSaveDialogBelongToTheDialog) {
    Drop(WriteFile("numbers.txt", "P1\r\n"));
    const std::string caption = CaptionUtf8();

    // Escape cancels the dialog alone.
    bool cancelled = false;
    OnNextFileDialog([&](QFileDialog* dialog) {
        Key(dialog, Qt::Key_Escape);
        cancelled = !dialog->isVisible();
    });
    ClickButton(kExportExcelButton);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Pump([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(WindowLoaded());
    EXPECT_EQ(CaptionUtf8(), caption);

    // Tab moves the focus inside the dialog; the overwrite question's Escape answers it
    // alone; the export then completes.
    const std::string path = folder_ + "/records.xls";
    std::ofstream(path) << "older";
    bool tabbed = false, askedTwice = false;
    OnNextFileDialog([&](QFileDialog* dialog) {
        QWidget* before = dialog->focusWidget();
        Key(dialog, Qt::Key_Tab);
        tabbed = dialog->focusWidget() != before && dialog->isAncestorOf(dialog->focusWidget());
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(QString::fromStdString(path));
        for (int answer = 0; answer < 2; ++answer) {
            QTimer::singleShot(0, [&, answer] {
                QMessageBox* box = nullptr;
                spin_until(
                    [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; });
                ASSERT_NE(box, nullptr);
                if (answer == 0) {
                    Key(box, Qt::Key_Escape);
                } else {
                    askedTwice = true;
                    box->button(QMessageBox::Yes)->click();
                }
            });
            Key(edit, Qt::Key_Return);
        }
    });
    ClickButton(kExportExcelButton);
    EXPECT_TRUE(tabbed);
    EXPECT_TRUE(askedTwice);
    ASSERT_TRUE(WindowLoaded());
    EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！");
    EXPECT_NE(ReadFileBytes(path), "older");
}

TEST_F(MainWindow, ARightClickSelectsTheRowBeforeThePopupActsOnIt) {
    std::string numbers;
    for (int i = 0; i < 8; ++i)
        numbers += "R" + std::to_string(100 + i) + "\r\n";
    Drop(WriteFile("numbers.txt", numbers));
    ASSERT_EQ(RowCount(), 8);
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 2);

    auto* list =
        qobject_cast<QAbstractItemView*>(rt::FindUnit(kWindow, kList)->widget()->findChild<QAbstractItemView*>());
    ASSERT_NE(list, nullptr);
    QApplication::clipboard()->clear();
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        Pump([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("复制快递单号"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        chosen = true;
    });
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(6, 1)).center());
    ASSERT_TRUE(Pump([&] { return chosen && QApplication::activePopupWidget() == nullptr; }));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(6, 1)).center());

    EXPECT_EQ(static_cast<int32_t>(rt::GetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1)), 6);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "R106");
}

} // namespace
} // namespace app_testing
