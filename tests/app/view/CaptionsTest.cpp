// The caption says what just happened: nothing stale from an earlier list or batch, no
// claim of a copy that did not happen, no input dropped without a word.

#include "tests/app/ToolFixture.h"

#include "app/results/ExportCommands.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowCaption.h"
#include "app/window/NumberInput.h"

#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "support/SpinUntil.h"
#include "units/HyperLinker.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace app_testing {
namespace {

using namespace app::ids;

// The fixture adds nothing to ToolFixture, so every test here runs against the window, the folder_
// path and the helpers (Drop, WriteFile, CaptionUtf8, RowCount) that ToolFixture gives.
class Captions : public ToolFixture {};

// Runs `step` on the file dialog that the next modal loop shows.
void OnNextFileDialog(std::function<void(QFileDialog*)> step) {
    // The zero-delay timer fires only once the caller's next event loop runs, which lets the
    // caller start the blocking call that opens the dialog before the step runs.
    QTimer::singleShot(0, [step = std::move(step)] {
        QFileDialog* dialog = nullptr;
        // The timer can fire before the dialog is shown, so this spins until the active modal
        // widget is a QFileDialog.
        testing_support::spin_until(
            [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; });
        // An ASSERT inside the lambda returns from the lambda alone, so a missing dialog skips the
        // step but does not end the test.
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    });
}

TEST_F(Captions, CopyingFromAnEmptyListSaysSoAndKeepsTheClipboard) {
    // The clipboard is filled first so that the test can show that a copy with nothing selected
    // leaves it as it was.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    app::OnCopyNumber({});
    EXPECT_EQ(CaptionUtf8(), "没有选中的行，没有复制，剪贴板保持原样");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");

    // Loading two rows gives the list something to select for the second half of the test.
    Drop(WriteFile("numbers.txt", "P1\r\nP2\r\n"));

    // With a row selected the designed copy happens.
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 1);
    // Row index 1 was selected just above, so the copy takes the second number of the file, "P2",
    // and not the first.
    app::OnCopyNumber({});
    EXPECT_EQ(CaptionUtf8(), "已复制快递单号");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "P2");
}

TEST_F(Captions, ANewListReplacesWhatTheCaptionSaidAboutAnEarlierLoadOrBatch) {
    // A dropped folder is refused. The test pins only that the caption left the idle text and that
    // no rows were loaded, not the wording of the refusal.
    const std::string folder = folder_ + "/a folder";
    std::filesystem::create_directory(folder);
    Drop(folder);
    const std::string refusal = CaptionUtf8();
    ASSERT_NE(refusal, "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
    ASSERT_EQ(RowCount(), 0);

    // Loading a file replaces the refusal with a count of the numbers loaded.
    Drop(WriteFile("one.txt", "P1\r\n"));
    EXPECT_EQ(CaptionUtf8(), "已载入 1 个单号");

    RunBatch();
    // rfind with position 0 is a prefix test: it returns 0 only when the caption starts with 查询完毕.
    ASSERT_EQ(CaptionUtf8().rfind("查询完毕", 0), 0u) << CaptionUtf8();
    Drop(WriteFile("two.txt", "P1\r\nP2\r\n"));
    EXPECT_EQ(CaptionUtf8(), "已载入 2 个单号");

    // A paste starts a new list just as a drop does: three clipboard lines give a caption of 3,
    // whatever the batch or the earlier drop said.
    QApplication::clipboard()->setText(QStringLiteral("A1\nA2\nA3\n"));
    app::OnPasteNumbers({});
    EXPECT_EQ(CaptionUtf8(), "已载入 3 个单号");
}

TEST_F(Captions, NumbersDroppedOrPastedDuringASpreadsheetExportAreRefusedAloud) {
    Drop(WriteFile("numbers.txt", "P1\r\n"));
    // The export opens a modal file dialog, and the step below runs while that dialog is open,
    // that is, in the middle of the export.
    const std::string path = folder_ + "/records.xls";
    bool refused = false;
    OnNextFileDialog([&](QFileDialog* dialog) {
        // A drop during the export is refused: the list keeps its single row.
        Drop(WriteFile("late.txt", "L1\r\nL2\r\n"));
        EXPECT_EQ(RowCount(), 1);
        EXPECT_EQ(CaptionUtf8(), "正在导出表格，这次的单号没有载入：请在导出完成后再拖入、粘贴或打开");
        // The caption is cleared so that the paste check below proves the paste wrote the refusal
        // itself, rather than the drop's caption staying in place.
        app::SetCaption("");
        QApplication::clipboard()->setText(QStringLiteral("X1\nX2\n"));
        app::OnPasteNumbers({});
        EXPECT_EQ(RowCount(), 1);
        EXPECT_EQ(CaptionUtf8(), "正在导出表格，这次的单号没有载入：请在导出完成后再拖入、粘贴或打开");
        refused = true;
        // The step finds the file name field by the object name that Qt's widget-based file dialog
        // gives it, then presses Return to accept the path.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(path));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // ClickButton returns only after the export's dialog has been closed by the step above, and
    // the refused flag shows that the step really ran.
    ClickButton(kExportExcelButton);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(std::filesystem::exists(path));
    // The export's own caption does not hide the refusal.
    EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！  导出期间拖入或粘贴的单号没有载入，请重新操作");

    // Once the export is over, numbers come in again.
    Drop(WriteFile("late.txt", "L1\r\nL2\r\n"));
    // With the export over, the same two-line file loads as two rows.
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(Captions, WhenNoProgramOpensTheHelpPageTheCaptionSaysWhereItIs) {
    // The cast reaches setOpener, which the generic unit lookup does not offer. A null result
    // means the unit is not a HyperLinker.
    auto* link = dynamic_cast<units::HyperLinker*>(rt::FindUnit(kWindow, kHyperLink));
    ASSERT_NE(link, nullptr);
    // An opener that returns false stands for a system with no program able to open the page. The
    // lambda ignores its pointer argument.
    link->setOpener({[](void*, const QUrl&) { return false; }, nullptr});
    EXPECT_FALSE(link->openLink());
    const std::string caption = CaptionUtf8();
    // Only the start and the end of the caption are pinned, so the test does not fix the folder
    // part of the path between them.
    EXPECT_EQ(caption.rfind("没有能打开使用说明的程序，请用浏览器打开 /", 0), 0u) << caption;
    EXPECT_TRUE(caption.ends_with("/help.html")) << caption;

    // Opened, the caption stays as it was.
    app::SetCaption("");
    // When the opener succeeds, the caption that was cleared just above stays empty.
    link->setOpener({[](void*, const QUrl&) { return true; }, nullptr});
    EXPECT_TRUE(link->openLink());
    EXPECT_EQ(CaptionUtf8(), "");
}

} // namespace
} // namespace app_testing
