// What the window shows stays whole and of a piece: every column in sight when a scroll
// bar appears, one font family throughout, and file dialogs in the user's language with
// nothing cut.

#include "tests/app/ToolFixture.h"

#include "app/view/MainWindowIds.h"

#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "support/SpinUntil.h"
#include "units/CommonDialogData.h"
#include "units/CommonDialogFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace app_testing {
namespace {

using namespace app::ids;

class WindowLooks : public ToolFixture {
protected:
    static QTableView* Table() { return rt::FindUnit(kWindow, kList)->widget()->findChild<QTableView*>(); }
};

TEST_F(WindowLooks, EveryColumnStaysInSightWhenTheRowsNeedAScrollBar) {
    std::string numbers;
    for (int i = 0; i < 80; ++i)
        numbers += "P" + std::to_string(1000 + i) + "\r\n";
    Drop(WriteFile("numbers.txt", numbers));
    QTableView* table = Table();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(Pump([&] { return table->verticalScrollBar()->isVisible(); }));
    const int visible = table->viewport()->width();
    const int last = table->model()->columnCount() - 1;
    EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last), visible)
        << "快递公司 ends at " << table->columnViewportPosition(last) + table->columnWidth(last) << " of " << visible;
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    // The narrow columns keep their designed widths; the trace column gives way.
    EXPECT_EQ(table->columnWidth(0), 40);
    EXPECT_EQ(table->columnWidth(1), 120);
    EXPECT_EQ(table->columnWidth(3), 114);
}

TEST_F(WindowLooks, OneFontFamilyThroughoutTheWindow) {
    Drop(WriteFile("numbers.txt", "P1\r\n"));
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    std::set<std::string> families;
    std::string where;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const std::string family = QFontInfo(widget->font()).family().toStdString();
        if (families.insert(family).second)
            where += family + " (" + widget->metaObject()->className() + ") ";
    }
    EXPECT_EQ(families.size(), 1u) << where;
}

TEST_F(WindowLooks, FileDialogsShowTypesAndDatesInTheirLanguageWithNothingCut) {
    std::filesystem::create_directory(folder_ + "/子文件夹");
    WriteFile("numbers.txt", "P1\r\n");
    units::CommonDialogData data;
    data.dialogType = units::CommonDialogData::OpenFile;
    data.initialDirectory = rt::PathFromSystem(folder_);
    units::CommonDialogFileDialog dialog(Window(), data);
    dialog.show();
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QAbstractItemModel* files = details->model();
    ASSERT_TRUE(Pump([&] { return files->rowCount(details->rootIndex()) == 2; }));

    // Qt's own catalogue names the columns.
    const char* titles[] = {"名称", "体积", "类型", "修改日期"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(files->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    for (int r = 0; r < 2; ++r) {
        const QModelIndex name = files->index(r, 0, details->rootIndex());
        const std::string type = files->index(r, 2, details->rootIndex()).data().toString().toStdString();
        const QString date = files->index(r, 3, details->rootIndex()).data().toString();
        const bool folder = name.data().toString() == QStringLiteral("子文件夹");
        EXPECT_EQ(type, folder ? "文件夹" : "纯文本文档") << name.data().toString().toStdString();
        // A Chinese short date: digits and separators, no month names, no AM or PM.
        EXPECT_FALSE(date.isEmpty());
        for (QChar c : date)
            EXPECT_FALSE(c.isLetter()) << date.toStdString();
    }
    // The detail columns are fitted to their texts once the folder is read.
    QHeaderView* header = details->header();
    QAbstractItemView* view = details;
    auto fitted = [&] {
        for (int c = 1; c < 4; ++c)
            if (header->sectionSize(c) < view->sizeHintForColumn(c))
                return false;
        return true;
    };
    EXPECT_TRUE(Pump(fitted)) << header->sectionSize(3) << " < " << view->sizeHintForColumn(3);
}

} // namespace
} // namespace app_testing
