// The list view's events: clicks, activation, header clicks, check boxes (reported
// after the toggle) and label editing with EditedText.

#include "ListViewFixtures.h"

#include "units/ListViewDelegate.h"
#include "units/ListViewLibrary.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace units;
using units_test::ListViewFixture;

namespace {

// An answer entry holding this value makes the hook return nullopt, exactly as if the index had no
// entry, so the host receives no answer.
constexpr int32_t kNoAnswer = -100;

// SetUp makes the fixture's window the active window so that key clicks reach the list view.
class ListViewEvents : public ListViewFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(createList(units_test::ToolListProperties()));
        QApplication::setActiveWindow(&window);
        // The hook runs for each raised event. For LabelEditEnded it saves list->editedText() at
        // that very moment, because the tests below expect that text to be empty again once the
        // event is over.
        host.answer = [this](const units_test::RaisedEvent& e) -> std::optional<int32_t> {
            if (e.index == static_cast<int32_t>(ListViewEvent::LabelEditEnded))
                editedTextSeen = list->editedText();
            auto it = answers.find(e.index);
            if (it == answers.end() || it->second == kNoAnswer)
                return std::nullopt;
            return it->second;
        };
    }

    // The hook captures this, so it is cleared here, before the fixture's destructor removes the
    // list from the host.
    void TearDown() override { host.answer = nullptr; }

    // Rows get the texts "row0", "row1" and so on. flushUpdates runs so that the model holds the
    // new rows before any test asks for cell rectangles.
    void addRows(int n) {
        for (int i = 0; i < n; ++i)
            call::InsertRow(listRef(), {}, ("row" + std::to_string(i)).c_str());
        list->model().flushUpdates();
    }

    // Indices of every event recorded so far, in the order they were raised.
    std::vector<int32_t> indices() const {
        std::vector<int32_t> out;
        for (const auto& e : host.events)
            out.push_back(e.index);
        return out;
    }

    // The position is in viewport coordinates, which is what the QTest mouse calls on viewport()
    // expect.
    QPoint centreOf(int row, int column = 0) const {
        return list->view()->visualRect(list->model().index(row, column)).center();
    }
    // The cast assumes the view's item delegate is a ListViewDelegate.
    ListViewDelegate& delegate() const { return *static_cast<ListViewDelegate*>(list->view()->itemDelegate()); }
    QWidget* viewport() const { return list->view()->viewport(); }

    // Maps an event index to the answer the hook gives for it.
    std::map<int32_t, int32_t> answers;
    std::string editedTextSeen;
};

} // namespace

// A left click on row 1, column 2 raises index 0 and then index 4 and moves the selection to row
// 1. A right click raises index 5 alone, and a left click below the three rows still raises 4 but
// not 0.
TEST_F(ListViewEvents, ClicksRaiseClickedAndRightClickedAndMoveTheCurrentRow) {
    addRows(3);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(1, 2));
    EXPECT_EQ(indices(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(list->selectedRow(), 1);

    host.events.clear();
    QTest::mouseClick(viewport(), Qt::RightButton, {}, centreOf(1, 2));
    EXPECT_EQ(indices(), (std::vector<int32_t>{5}));

    host.events.clear();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(10, viewport()->height() - 5)); // below the rows
    EXPECT_EQ(indices(), (std::vector<int32_t>{4}));
}

TEST_F(ListViewEvents, ADoubleClickActivatesTheRow) {
    addRows(2);
    // The platform's sequence: press, release, double-click, release.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(0, 1));
    // A single click must not activate the row; the double click and the release that follows it
    // must activate it exactly once.
    EXPECT_TRUE(host.eventsWithIndex(static_cast<int32_t>(ListViewEvent::RowActivated)).empty());
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centreOf(0, 1));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, centreOf(0, 1));
    EXPECT_EQ(host.eventsWithIndex(static_cast<int32_t>(ListViewEvent::RowActivated)).size(), 1u);
}

TEST_F(ListViewEvents, AHeaderClickRaisesColumnClickedWithTheColumn) {
    QHeaderView* header = list->reportView()->horizontalHeader();
    // This is the middle of section 2 in header viewport coordinates. With no horizontal scrolling
    // it is 40 + 120 + 490 / 2 = 405.
    int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    auto clicked = host.eventsWithIndex(static_cast<int32_t>(ListViewEvent::ColumnClicked));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].args, (std::vector<int32_t>{2}));
}

// sendPostedEvents delivers any reports that were posted, so an event raised late by the space key
// would still show up before the check.
TEST_F(ListViewEvents, ASpaceOnAListWithoutCheckBoxesRaisesNothing) {
    addRows(2);
    list->view()->setCurrentIndex(list->model().index(0, 0));
    host.events.clear();
    QTest::keyClick(list->view(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(host.events.empty());
}

// Check boxes are switched on before the rows are added, and the click goes to the state icon of
// row 1 in column 0.
TEST_F(ListViewEvents, ACheckBoxToggleIsReportedAfterTheToggle) {
    setProperty(ListViewProperty::CheckBoxes, 1);
    addRows(2);
    QRect box = delegate().stateIconRect(list->model().index(1, 0));
    ASSERT_FALSE(box.isEmpty());
    host.events.clear();

    // The row's state image changes at once, but event 8 is only posted; its arguments are {row,
    // checked}, giving {1, 1} here and {1, 0} after the second click.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(list->model().row(1)->stateImage, 2);
    EXPECT_TRUE(host.eventsWithIndex(8).empty()) << "posted, not raised at once";
    QCoreApplication::sendPostedEvents();
    auto changed = host.eventsWithIndex(8);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].args, (std::vector<int32_t>{1, 1}));

    QTest::mouseClick(viewport(), Qt::LeftButton, {}, box.center());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.eventsWithIndex(8).back().args, (std::vector<int32_t>{1, 0}));

    // A space toggles the focused row, whichever column is current.
    list->view()->setCurrentIndex(list->model().index(0, 3));
    // Row 0 is current in column 3, yet the toggle is reported for row 0 and the check state
    // changes in column 0.
    QTest::keyClick(list->view(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.eventsWithIndex(8).back().args, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(list->model().data(list->model().index(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

TEST_F(ListViewEvents, LabelEditStartingAnsweredFalseCancelsTheEdit) {
    setProperty(ListViewProperty::EditLabels, 1);
    addRows(1);
    // The hook answers 0 to index 6, so edit() opens no editor; index 6 is still raised once, with
    // the row (0) as its argument.
    answers[6] = 0;
    list->view()->edit(list->model().index(0, 0));
    auto starting = host.eventsWithIndex(6);
    ASSERT_EQ(starting.size(), 1u);
    EXPECT_EQ(starting[0].args, (std::vector<int32_t>{0}));
    EXPECT_EQ(viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(ListViewEvents, LabelEditEndedSeesTheNewTextAndMayRejectIt) {
    setProperty(ListViewProperty::EditLabels, 1);
    addRows(1);
    struct Case {
        int32_t answer;
        const char* stays;
    };
    // Answering 0 to index 7 keeps "row0". Giving no answer lets "new" stand. In both cases the
    // hook sees "new" as the edited text.
    for (Case c : {Case{0, "row0"}, Case{kNoAnswer, "new"}}) {
        answers[7] = c.answer;
        list->view()->edit(list->model().index(0, 0));
        auto* editor = viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("new");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(); // the editor commits after handling the key
        EXPECT_EQ(editedTextSeen, "new");
        EXPECT_EQ(call::GetCellText(listRef(), 0).view(), c.stays);
        EXPECT_TRUE(list->editedText().empty());
        // Deleting the closed editor here stops the next pass's findChild from returning the old
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ListViewEvents, ACancelledEditReportsTheCurrentText) {
    setProperty(ListViewProperty::EditLabels, 1);
    addRows(1);
    list->view()->edit(list->model().index(0, 0));
    auto* editor = viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    // Escape still raises index 7 exactly once. The edited text reported is the cell's "row0", not
    // the typed text, and the cell keeps "row0".
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_EQ(host.eventsWithIndex(7).size(), 1u);
    EXPECT_EQ(editedTextSeen, "row0");
    EXPECT_EQ(call::GetCellText(listRef(), 0).view(), "row0");
}

TEST_F(ListViewEvents, HotTrackingReportsTheRowUnderTheMouse) {
    setProperty(ListViewProperty::HotTracking, 1);
    addRows(3);
    host.events.clear();
    QMouseEvent move(QEvent::MouseMove, centreOf(2, 1), viewport()->mapToGlobal(centreOf(2, 1)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // A move with no button, sent straight to the viewport, raises index 3 once with the row under
    // the mouse (2) and gives the pointing-hand cursor; HandCursor is left at its default of 1
    // here.
    QCoreApplication::sendEvent(viewport(), &move);
    auto hot = host.eventsWithIndex(3);
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(hot[0].args, (std::vector<int32_t>{2}));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
}
