// What the tool remembers of its lists: the previous list restored as it was (from memory,
// or from the history after a restart), a batch
// continued over the rows without an answer, a row's whole trace in a dialog, and the trace
// sheet of the spreadsheet.

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/results/ExportCommands.h"
#include "app/results/TraceView.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/rows/ToolHistory.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/window/ListMemory.h"
#include "app/window/NumberInput.h"

#include "office/WorkbookReader.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "support/TrackingSim.h"
#include "units/ListView.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;

class ListMemory : public ToolFixture {
protected:
    void TearDown() override {
        app::History().close();
        ToolFixture::TearDown();
    }
    app::HistoryChoice HistoryFile() {
        app::HistoryChoice choice;
        choice.location = folder_ + "/history.sqlite";
        return choice;
    }
    // Every row as the list and the table show it: its cells, status and reason.
    std::vector<std::string> Shown() {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < RowCount(); ++r)
            rows.push_back(CellUtf8(r, 0) + "|" + CellUtf8(r, 1) + "|" + CellUtf8(r, 2) + "|" + CellUtf8(r, 3) + "|" +
                           std::string(app::StatusName(app::Rows().status(r))) + "|" +
                           rt::GbkToUtf8(app::Rows().reason(r)));
        return rows;
    }
    std::string Hint() {
        auto* list = dynamic_cast<units::ListView*>(rt::FindUnit(kWindow, kList));
        return list ? rt::GbkToUtf8(list->emptyHint()) : std::string();
    }
    bool MenuEnabled(uint32_t item) {
        app::PrepareMemoryMenu();
        return rt::GetUnitProperty(kWindow, item, kMenuPropertyDisabled, -1) == 0;
    }
};

using testing_support::LoggedRequests;

TEST_F(ListMemory, TheListADropReplacedComesBackAsItWas) {
    EXPECT_FALSE(MenuEnabled(kMenuRestoreLast));
    EXPECT_EQ(Hint().find("恢复上次的单号"), std::string::npos) << Hint();
    Drop(WriteFile("a.txt", "G100\r\nN200\r\nC300\r\n"));
    RunBatch();
    const std::vector<std::string> before = Shown();
    ASSERT_EQ(before.size(), 3u);

    Drop(WriteFile("b.txt", "X1\r\n"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_TRUE(MenuEnabled(kMenuRestoreLast));
    EXPECT_NE(Hint().find("恢复上次的单号"), std::string::npos) << Hint();
    app::OnRestoreLast({});
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(CaptionUtf8(), "已恢复上次的单号，共 3 个");
    // The list the restore replaced is the previous one now.
    app::OnRestoreLast({});
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(CellUtf8(0, 1), "X1");
}

TEST_F(ListMemory, AfterARestartTheLastListComesBackFromTheHistory) {
    ASSERT_EQ(app::History().open(HistoryFile()).message(), "");
    Drop(WriteFile("a.txt", "G100\r\nN200\r\nT300\r\nYT1😀\r\n"));
    RunBatch();
    const std::vector<std::string> before = Shown();
    app::History().close();

    TearDownWindow();
    SetUpWindow();
    EXPECT_FALSE(app::HasPreviousList());
    ASSERT_EQ(app::History().open(HistoryFile()).message(), "");
    std::optional<app::StoredList> last = app::History().lastList();
    ASSERT_TRUE(last);
    app::SetPreviousList(std::move(last->rows), last->listId);
    app::ShowEmptyListHint();
    EXPECT_NE(Hint().find("恢复上次的单号"), std::string::npos) << Hint();
    EXPECT_TRUE(MenuEnabled(kMenuRestoreLast));
    app::OnRestoreLast({});
    EXPECT_EQ(Shown(), before);
    // The line that could not be read exactly is still never sent.
    EXPECT_FALSE(app::Rows().sendable(3));
}

TEST_F(ListMemory, ALineNotReadExactlyStaysUnsentWhenItsListIsRestoredBeforeAnyBatch) {
    const std::string log = folder_ + "/requests.log";
    testing_support::TrackingSim sim({"--log", log});
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string usual = std::getenv("PARCEL_SERVICE");
    ::setenv("PARCEL_SERVICE", sim.address().c_str(), 1);
    ASSERT_EQ(app::History().open(HistoryFile()).message(), "");
    Drop(WriteFile("a.txt", "G100\r\nYT1😀\r\nN300\r\n"));
    app::History().close();

    TearDownWindow();
    SetUpWindow();
    ASSERT_EQ(app::History().open(HistoryFile()).message(), "");
    std::optional<app::StoredList> last = app::History().lastList();
    ASSERT_TRUE(last);
    app::SetPreviousList(std::move(last->rows), last->listId);
    app::OnRestoreLast({});
    ASSERT_EQ(RowCount(), 3);
    EXPECT_TRUE(app::Rows().sendable(0));
    EXPECT_FALSE(app::Rows().sendable(1));
    EXPECT_TRUE(app::Rows().sendable(2));

    app::OnResumeBatch({});
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }, std::chrono::seconds(30)));
    // Two requests for each readable row, none for the stand-in: it is listed as not sent.
    EXPECT_EQ(LoggedRequests(log), 4u);
    EXPECT_EQ(rt::GbkToUtf8(app::Rows().reason(1)), "单号无法原样读取，未查询");
    ::setenv("PARCEL_SERVICE", usual.c_str(), 1);
}

TEST_F(ListMemory, ResumeAsksOnlyAboutTheRowsWithoutAnAnswer) {
    const std::string log = folder_ + "/requests.log";
    testing_support::TrackingSim sim({"--log", log});
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string usual = std::getenv("PARCEL_SERVICE");
    ::setenv("PARCEL_SERVICE", sim.address().c_str(), 1);

    // F numbers fail the first time they are asked about; the batch over the first three rows
    // leaves the last two unasked.
    Drop(WriteFile("a.txt", "P1\r\nF2\r\nP3\r\nP4\r\nP5\r\n"));
    ASSERT_TRUE(app::StartBatch({0, 1, 2}));
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));
    ASSERT_TRUE(SettleWorkers());
    EXPECT_EQ(app::Rows().status(1), app::RowStatus::Failed);
    const std::vector<int32_t> unanswered = app::UnansweredRows(app::Rows());
    EXPECT_EQ(unanswered, (std::vector<int32_t>{1, 3, 4}));
    const std::string answered = CellUtf8(0, 2);

    const size_t before = LoggedRequests(log);
    EXPECT_TRUE(MenuEnabled(kMenuResume));
    app::OnResumeBatch({});
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }, std::chrono::seconds(30)));
    // Two requests for each of the three rows (F2 is answered the second time), none for
    // the others.
    EXPECT_EQ(LoggedRequests(log) - before, 6u);
    EXPECT_TRUE(app::UnansweredRows(app::Rows()).empty());
    EXPECT_EQ(CellUtf8(0, 2), answered);
    EXPECT_EQ(CellUtf8(4, 3), SimCompany("P5"));
    EXPECT_FALSE(MenuEnabled(kMenuResume));
    ::setenv("PARCEL_SERVICE", usual.c_str(), 1);
}

TEST_F(ListMemory, TheTraceDialogShowsEveryEntryNewestFirstAndCopiesThem) {
    Drop(WriteFile("a.txt", "P1\r\nG200\r\n"));
    RunBatch();
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 1);
    std::vector<std::string> shown;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("traceEntries"));
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < table->rowCount(); ++r)
            shown.push_back((table->item(r, 0)->text() + u'|' + table->item(r, 1)->text()).toStdString());
        auto* copy = dialog->findChild<QPushButton*>(QStringLiteral("copyAll"));
        ASSERT_NE(copy, nullptr);
        copy->click();
        dialog->close();
    });
    app::OnShowTrace({});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], app::Rows().trace(1)[0].time + "|" + rt::GbkToUtf8(app::Rows().trace(1)[0].description));
    EXPECT_GT(shown[0], shown[1]);
    EXPECT_GT(shown[1], shown[2]);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied.rfind("单号\tG200\n快递公司\t" + SimCompany("G200") + "\n状态\t派送中\n", 0), 0u) << copied;
    EXPECT_NE(copied.find(SimTraceCell("G200").replace(19, 2, "\t")), std::string::npos) << copied;
}

TEST_F(ListMemory, TheSpreadsheetGetsASheetOfEveryTraceEntryOnce) {
    Drop(WriteFile("a.txt", "G100\r\nN200\r\nL300\r\nG100\r\n"));
    RunBatch();
    for (const char* format : {"xlsx", "xls"}) {
        const std::string path = folder_ + "/records." + format;
        ASSERT_EQ(app::ExportSpreadsheet(path).message(), "") << format;
        office::testing::ReadBack book = office::testing::ReadWorkbook(format, path);
        ASSERT_TRUE(book.ok()) << book.error;
        EXPECT_EQ(book.sheets(), (std::vector<std::string>{"Sheet1", "轨迹明细"})) << format;
        std::vector<std::string> rows;
        for (int row = 1;; ++row) {
            const auto* number = book.cell("轨迹明细", "A" + std::to_string(row));
            if (!number)
                break;
            rows.push_back((*number)["value"] + "|" + (*book.cell("轨迹明细", "B" + std::to_string(row)))["value"] +
                           "|" + (*book.cell("轨迹明细", "C" + std::to_string(row)))["value"]);
            EXPECT_EQ((*number)["type"], "text");
        }
        std::vector<std::string> expected = {"单号|时间|描述"};
        for (int32_t r : {0, 2})
            for (const app::TraceEntry& entry : app::Rows().trace(r))
                expected.push_back(rt::GbkToUtf8(app::Rows().number(r)) + "|" + rt::GbkToUtf8(entry.time) + "|" +
                                   rt::GbkToUtf8(entry.description));
        EXPECT_EQ(rows, expected) << format;
        EXPECT_EQ(expected.size(), 5u); // three entries of G100, one of L300
    }
}

} // namespace
} // namespace app_testing
