// The list view unit: re-creation over the same rows, the selection property, the
// template's rows, and coalesced view updates.

#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "units/ListViewImageList.h"
#include "units/ListViewLibrary.h"
#include "units/ListViewRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>

using namespace units;
using units_test::ListViewFixture;

namespace {

// Each test starts from a list created with the tool's properties.
class ListViewUnit : public ListViewFixture {
protected:
    void SetUp() override { ASSERT_TRUE(createList(units_test::ToolListProperties())); }

    // Row i gets "i+1" as its insert text in column 0, "N<i>" in column 1 and "zto" in column 3.
    // For example, addRows(3) yields 1/N0, 2/N1, 3/N2. Numbering restarts at N0 on every call.
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            std::string number = "N" + std::to_string(i);
            int32_t row = call::InsertRow(listRef(), {}, std::to_string(i + 1).c_str());
            call::SetCellText(listRef(), row, 1, number.c_str());
            call::SetCellText(listRef(), row, 3, "zto");
        }
    }
};

// A solid 16×16 image used to build image list blocks.
QImage Filled(QColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST_F(ListViewUnit, ChangingTheViewTypeRecreatesTheViewOverTheSameRows) {
    addRows(3);
    QWidget* frame = list->widget();
    int32_t generation = list->viewGeneration();
    // Events are cleared here, so any event raised during the rebuild shows up in the check at the
    // end of the test.
    host.events.clear();

    EXPECT_EQ(setProperty(ListViewProperty::ViewType, static_cast<uint32_t>(ListViewType::List)), 0);
    EXPECT_NE(qobject_cast<QListView*>(list->view()), nullptr);
    // viewViewGeneration goes up by exactly one for each rebuild of the view.
    EXPECT_EQ(list->viewGeneration(), generation + 1);
    EXPECT_EQ(list->widget(), frame); // the unit keeps its window
    EXPECT_EQ(call::GetRowCount(listRef()), 3);
    EXPECT_EQ(list->view()->model()->rowCount(), 3);

    setProperty(ListViewProperty::ViewType, static_cast<uint32_t>(ListViewType::Report));
    ASSERT_NE(list->reportView(), nullptr);
    // The switch back to report mode keeps all four columns and every cell's text.
    EXPECT_EQ(call::GetColumnCount(listRef()), 4);
    EXPECT_EQ(call::GetCellText(listRef(), 2, 1).view(), "N2");
    EXPECT_EQ(call::GetCellText(listRef(), 2, 3).view(), "zto");
    EXPECT_TRUE(host.events.empty()) << "events are suspended while the view is rebuilt";
}

TEST_F(ListViewUnit, LiveChangesKeepTheView) {
    addRows(2);
    int32_t generation = list->viewGeneration();
    setProperty(ListViewProperty::Border, 5);
    // The colour 0x0000FF is expected to read back as red, so the lowest byte of the value carries
    // red.
    setProperty(ListViewProperty::TextColor, 0x0000FF);
    setProperty(ListViewProperty::HideHeader, 1);
    setProperty(ListViewProperty::Images, 0, WriteImageListBlock({Filled(Qt::red)}, QSize(16, 16)));
    list->model().flushUpdates();
    // None of these four property writes rebuilds the view, so the generation stays the same.
    EXPECT_EQ(list->viewGeneration(), generation);
    EXPECT_EQ(list->view()->frameShape(), QFrame::Box);
    EXPECT_EQ(list->model().data(list->model().index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_EQ(list->model().rowImages()->count(), 1);
}

TEST_F(ListViewUnit, CurrentSelectionSelectsOnlyWhileSingleSelectionIsOn) {
    addRows(5); // still pending for the view: applying the selection brings them in
    setProperty(ListViewProperty::CurrentSelection, 2);
    // Setting row 2 out of 5 moves the view's current index to row 2 and reads back as 2.
    EXPECT_EQ(getProperty(ListViewProperty::CurrentSelection).word, 2u);
    EXPECT_EQ(list->view()->currentIndex().row(), 2);

    setProperty(ListViewProperty::CurrentSelection, static_cast<uint32_t>(-1));
    EXPECT_EQ(getProperty(ListViewProperty::CurrentSelection).word, 0xFFFFFFFFu);
    EXPECT_FALSE(list->view()->currentIndex().isValid());

    // Row 9 does not exist among the 5 rows, so the write is ignored and the property still reads
    // as none.
    setProperty(ListViewProperty::CurrentSelection, 9); // no such row: nothing happens
    EXPECT_EQ(getProperty(ListViewProperty::CurrentSelection).word, 0xFFFFFFFFu);

    setProperty(ListViewProperty::SingleSelection, 0);
    EXPECT_EQ(list->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
    setProperty(ListViewProperty::CurrentSelection, 3);
    // With single selection off, the value is stored in the properties but selects nothing, so a
    // read still answers none.
    EXPECT_EQ(list->properties().currentSelection, 3);
    EXPECT_EQ(getProperty(ListViewProperty::CurrentSelection).word, 0xFFFFFFFFu);

    // Read as the first selected row.
    list->view()->selectionModel()->select(list->model().index(4, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->view()->selectionModel()->select(list->model().index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows 4 and 1 are selected in that order, yet the read answers 1, the lowest selected row.
    EXPECT_EQ(getProperty(ListViewProperty::CurrentSelection).word, 1u);
}

TEST_F(ListViewUnit, InitialRowsFillTheListWithValidatedImagesAndTips) {
    ListViewProperties p = units_test::ToolListProperties();
    p.images = WriteImageListBlock({Filled(Qt::red), Filled(Qt::green)}, QSize(16, 16));
    p.stateImages = WriteImageListBlock({Filled(Qt::blue)}, QSize(16, 16));
    // Each row supplies its image, state image, indent, data, text, tip and cells, where each cell
    // is an image and a text. The cells fill columns 1 and 2.
    p.initialRows = WriteInitialRows({
        {1, 0, 2, 9, "r0", "tip of r0", {{0, "c1"}, {5, "c2"}}},
        {7, 3, -4, 0, "r1", "", {}},
    });
    ASSERT_TRUE(createList(p));
    const ListViewModel& m = list->model();
    ASSERT_EQ(m.rowTotal(), 2);
    const ListRow& r0 = *m.row(0);
    // There are two images. Image 1 is kept, and r1's image 7 becomes -1.
    EXPECT_EQ(r0.image, 1);
    // State image 0 reads back as 1, while r1's state image 3 becomes 0, since only one state
    // image exists.
    EXPECT_EQ(r0.stateImage, 1);
    EXPECT_EQ(r0.indent, 2);
    EXPECT_EQ(r0.data, 9);
    EXPECT_EQ(r0.cells.text(2), "c2");
    EXPECT_EQ(r0.cells.image(1), 0);
    // Cell image 5 lies beyond the two images, so it becomes -1. r1's indent of -4 reads back as
    // 0.
    EXPECT_EQ(r0.cells.image(2), -1); // outside the image list
    const ListRow& r1 = *m.row(1);
    EXPECT_EQ(r1.image, -1);
    EXPECT_EQ(r1.stateImage, 0);
    EXPECT_EQ(r1.indent, 0);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::ToolTipRole).toString(), "tip of r0");
    // An empty tip gives no tooltip at all, not an empty string.
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::ToolTipRole).isValid());

    // Set again, the rows are refilled; rows added by commands go.
    call::InsertRow(listRef(), {}, "added");
    // Setting the initial rows again replaces every row, including the one added by a command.
    setProperty(ListViewProperty::InitialRows, 0, WriteInitialRows({{-1, -1, 0, 0, "only", "", {}}}));
    EXPECT_EQ(call::GetRowCount(listRef()), 1);
    EXPECT_EQ(call::GetCellText(listRef(), 0).view(), "only");
}

TEST_F(ListViewUnit, AnUnreadableImageListLeavesTheSlotEmpty) {
    // A block that cannot be parsed leaves no row image list. Rows filled afterwards then get
    // image -1 and state image 0.
    setProperty(ListViewProperty::Images, 0, std::string("MITL\0\0\0\0garbage", 15));
    EXPECT_FALSE(list->model().rowImages());
    setProperty(ListViewProperty::InitialRows, 0, WriteInitialRows({{0, 0, 0, 0, "r", "", {}}}));
    EXPECT_EQ(list->model().row(0)->image, -1);
    EXPECT_EQ(list->model().row(0)->stateImage, 0);
}

// --- Coalesced updates ------------------------------------------------------------------------

TEST_F(ListViewUnit, AppendsAndCellWritesReachTheViewAsOneUpdatePerFrame) {
    ListViewModel& m = list->model();
    // The test starts from a state with nothing pending, so only the writes below are counted.
    m.flushUpdates();
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    addRows(1000);
    EXPECT_EQ(call::GetRowCount(listRef()), 1000); // commands see every row at once
    // After 1000 inserts the commands count every row, while the model still shows 0 until the
    // flush, which then emits one rowsInserted for rows 0 to 999.
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(inserted.count(), 0);
    m.flushUpdates();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 999);

    call::SetCellText(listRef(), 500, 3, "b");
    call::SetCellText(listRef(), 10, 1, "a");
    EXPECT_EQ(changed.count(), 0);
    m.flushUpdates();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), m.index(10, 1));
    // The writes at (500,3) and (10,1) are merged into one dataChanged covering (10,1) to (500,3),
    // the rectangle that bounds both.
    EXPECT_EQ(changed[0][1].toModelIndex(), m.index(500, 3));

    // The frame timer flushes without being asked.
    call::SetCellText(listRef(), 3, 2, "c");
    QElapsedTimer clock;
    clock.start();
    // The loop waits up to 5 seconds for the frame timer. If the timer never fires, the loop ends
    // and the checks below fail instead of hanging.
    while (m.updatesPending() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(m.updatesPending());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ListViewUnit, AnInsertBeforeTheShownEndShowsThePendingRowsFirst) {
    ListViewModel& m = list->model();
    addRows(3);
    m.flushUpdates();
    addRows(2);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    // Rows 3 and 4 are still pending when row 1 is inserted, so they are shown first (rows 3 to 4)
    // and the insert is signalled after them (row 1).
    EXPECT_EQ(call::InsertRow(listRef(), 1, "between"), 1);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][1].toInt(), 3); // the pending rows, 3 and 4
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::DisplayRole).toString(), "between");
    // After the insert the old row 4 has become row 5. It is the second batch's row "N1", because
    // addRows restarts numbering at N0.
    EXPECT_EQ(m.data(m.index(5, 1), Qt::DisplayRole).toString(), "N1"); // the second batch's second row
}

TEST_F(ListViewUnit, WritesInterleavedWithTheEventLoopReachTheViewAtMostOncePerFrame) {
    addRows(50);
    list->model().flushUpdates();
    QSignalSpy changed(&list->model(), &QAbstractItemModel::dataChanged);
    QElapsedTimer clock;
    clock.start();
    constexpr int kWrites = 400;
    for (int i = 0; i < kWrites; ++i) {
        // As a worker's write is carried to the main thread: one event loop turn per write.
        call::SetCellText(listRef(), i % 50, 2, std::to_string(i).c_str());
        // Each write is followed by one turn of the event loop, giving the frame timer a chance to
        // fire between writes.
        QCoreApplication::processEvents();
    }
    while (list->model().updatesPending() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // frames is the elapsed time divided by the frame interval, and the signal count may exceed it
    // by one. For example, 100 elapsed over an interval of 20 gives 5 frames and allows up to 6
    // signals.
    auto frames = static_cast<int>(clock.elapsed() / ListViewModel::kFrameInterval.count());
    EXPECT_GE(changed.count(), 1);
    EXPECT_LE(changed.count(), frames + 1) << changed.count() << " frames " << frames;
}
