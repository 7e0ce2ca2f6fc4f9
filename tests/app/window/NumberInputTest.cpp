// Numbers into the window: paste, several files, refusals that keep the list, the
// tool's own spreadsheets loaded back, and the empty list's hint.

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/results/ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/view/MainWindowIds.h"
#include "app/window/NumberInput.h"
#include "app/window/WindowEvents.h"

#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "units/ListView.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include <filesystem>

namespace app_testing {
namespace {

using namespace app::ids;

class NumberInput : public ToolFixture {
protected:
    void DropFiles(const std::vector<std::string>& pathsUtf8) {
        std::string list;
        for (const std::string& path : pathsUtf8)
            list += rt::Utf8ToGbk(path) + "\r\n";
        const char* text = list.c_str();
        uint64_t arg = reinterpret_cast<uintptr_t>(&text);
        app::OnFilesDropped(std::span(&arg, 1));
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> numbers;
        for (int32_t r = 0; r < RowCount(); ++r) {
            EXPECT_EQ(CellUtf8(r, 0), std::to_string(r + 1));
            numbers.push_back(CellUtf8(r, 1));
        }
        return numbers;
    }
    units::ListView& List() { return dynamic_cast<units::ListView&>(*rt::FindUnit(kWindow, kList)); }
};

using Strings = std::vector<std::string>;

TEST_F(NumberInput, PasteFromThePopupItemAndCtrlV) {
    // Cells copied with their title row: the titled column, the title not a number.
    QApplication::clipboard()->setText(QString::fromUtf8(
        "姓名\t电话\t运单号\n张三\t13812345678\t SF1402983736412 \n李四\t13998765432\tYT2024120100001\n\n"));
    app::OnPasteNumbers({});
    EXPECT_EQ(Numbers(), (Strings{"SF1402983736412", "YT2024120100001"}));

    // Ctrl+V reaches the same command through the window's shortcut keys.
    QApplication::clipboard()->setText(QStringLiteral("JT0012345678901"));
    QWidget* view = List().view();
    QApplication::setActiveWindow(Window());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Pump([&] { return RowCount() == 1; }));
    EXPECT_EQ(Numbers(), (Strings{"JT0012345678901"}));

    // A clipboard without numbers leaves the list and says so.
    QApplication::clipboard()->setText(QStringLiteral(" \n\t\n"));
    app::OnPasteNumbers({});
    EXPECT_EQ(Numbers(), (Strings{"JT0012345678901"}));
    EXPECT_EQ(CaptionUtf8(), "剪贴板里没有单号");
}

// Pasted text names no encoding the tool can trust: GBK bytes handed over as UTF-8 read as
// ¼ where GBK has 录 (C2 BC). Like an unmarked file, text whose only non-ASCII characters
// read both ways is GBK; a three-byte sequence makes it UTF-8.
TEST_F(NumberInput, PastedTextThatReadsBothWaysIsGbk) {
    QApplication::clipboard()->setText(QString::fromUtf8("A\xC2\xBC"
                                                         "1\nSF1402983736412\n"));
    app::OnPasteNumbers({});
    EXPECT_EQ(Numbers(), (Strings{"A录1", "SF1402983736412"}));

    QApplication::clipboard()->setText(QString::fromUtf8("单号1\n单号2\n"));
    app::OnPasteNumbers({});
    EXPECT_EQ(Numbers(), (Strings{"单号1", "单号2"}));
}

TEST_F(NumberInput, SeveralDroppedFilesLoadInOrder) {
    DropFiles({WriteFile("a.txt", "A1\r\nA2\r\n"), WriteFile("b.csv", "备注,快递单号\r\nx,SF1402983736412\r\n"),
               WriteFile("c.txt", "C1")});
    EXPECT_EQ(Numbers(), (Strings{"A1", "A2", "SF1402983736412", "C1"}));
    EXPECT_EQ(app::NumberCount(), 4);
}

TEST_F(NumberInput, RefusedFilesLeaveTheListAndShowWhy) {
    std::filesystem::create_directory(folder_ + "/文件夹");
    Drop(WriteFile("two.txt", "A1\r\nA2\r\n"));
    ASSERT_EQ(RowCount(), 2);
    struct Case {
        std::vector<std::string> files;
        const char* caption;
    };
    const Case cases[] = {
        {{folder_ + "/文件夹"}, "无法载入【文件夹】：这是文件夹，不是单号文件"},
        {{WriteFile("empty.txt", "")}, "无法载入【empty.txt】：文件是空的"},
        {{WriteFile("picture.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x01\x02\x03\x04", 20))},
         "无法载入【picture.txt】：不是文本或表格文件"},
        {{WriteFile("ok.txt", "B1\n"), folder_ + "/gone.xlsx"}, "无法载入【gone.xlsx】：找不到文件"},
    };
    for (const Case& c : cases) {
        DropFiles(c.files);
        EXPECT_EQ(Numbers(), (Strings{"A1", "A2"})) << c.caption;
        EXPECT_EQ(app::NumberCount(), 2) << c.caption;
        EXPECT_EQ(CaptionUtf8(), c.caption);
    }
}

TEST_F(NumberInput, TheToolsOwnSpreadsheetsLoadBack) {
    Drop(WriteFile("numbers.txt", "SF1402983736412\r\n773012345678901\r\nN0000000000\r\n"));
    RunBatch();
    const Strings numbers = Numbers();
    ASSERT_FALSE(CellUtf8(0, 3).empty()) << "the batch filled the rows";
    for (const char* name : {"records.xls", "records.xlsx"}) {
        const std::string path = folder_ + "/" + name;
        ASSERT_EQ(app::ExportSpreadsheet(path).message(), "") << name;
        app::ReplaceNumbers({"X"});
        Drop(path);
        EXPECT_EQ(Numbers(), numbers) << name;
    }
}

// How many pixels of the band across the middle of the viewport differ from its corner.
int MarkedPixelsAcrossTheMiddle(QWidget& viewport) {
    QImage image = viewport.grab().toImage();
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    int marked = 0;
    for (int y = image.height() / 2 - 10; y < image.height() / 2 + 10; ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixel(x, y) != background;
    return marked;
}

TEST_F(NumberInput, TheEmptyListShowsItsHintUntilRowsCome) {
    QWidget& viewport = *List().view()->viewport();
    EXPECT_EQ(rt::GbkToUtf8(List().emptyHint()), "把单号文件拖到这里，或按 Ctrl+V 粘贴单号");
    EXPECT_GT(MarkedPixelsAcrossTheMiddle(viewport), 50);

    // The list shows new rows with its next frame.
    app::ReplaceNumbers({"SF1402983736412"});
    EXPECT_TRUE(Pump([&] { return MarkedPixelsAcrossTheMiddle(viewport) == 0; }, std::chrono::seconds(5)));
    app::ReplaceNumbers({});
    EXPECT_TRUE(Pump([&] { return MarkedPixelsAcrossTheMiddle(viewport) > 50; }, std::chrono::seconds(5)));
}

} // namespace
} // namespace app_testing
