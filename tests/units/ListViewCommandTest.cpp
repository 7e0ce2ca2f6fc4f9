// The list view as the tool's template creates it, and its seven commands through
// the library command gate.

#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "units/ListViewLibrary.h"
#include "units/ListViewRecords.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

using namespace units;
using rt::Triplet;
using units_test::ListViewFixture;

namespace {

// Any list the base fixture already holds leaves the host first. A list made from the tool's
// stored record then takes its place, so each test starts from the tool's own columns and
// settings.
class ListViewCommands : public ListViewFixture {
protected:
    void SetUp() override {
        rt::UnitRecord stored = units_test::StoredToolUnit(units_test::kListId);
        if (list)
            host.remove(*list);
        list = units_test::CreateListView(units_test::CreateInfoFor(stored, units_test::kListId, &window));
        ASSERT_TRUE(list);
        listHandle = host.add(*list);
    }

    // Calls through the library command gate. The list reference is argument 0 and args follow, so
    // tests can pass omitted or out-of-range arguments directly.
    Triplet call(ListViewCommand command, const std::vector<Triplet>& args) {
        std::vector<Triplet> all{listRef()};
        all.insert(all.end(), args.begin(), args.end());
        return rt::CallLibraryCommand(rt::kListViewLibraryIndex,
                                      ListViewLibrary().commands[static_cast<int32_t>(command)],
                                      static_cast<int32_t>(all.size()), all.data());
    }
};

} // namespace

TEST_F(ListViewCommands, TheToolsListHasItsFourColumnsAndNoSelection) {
    QTableView* table = list->reportView();
    ASSERT_NE(table, nullptr);
    // The template puts the list at (0,40), 768 by 384, and shows it.
    EXPECT_EQ(list->widget()->geometry(), QRect(0, 40, 768, 384));
    EXPECT_TRUE(list->widget()->isVisible());

    const char* titles[] = {"编号", "单号", "地点和跟踪进度", "快递公司"};
    const int widths[] = {40, 120, 490, 114};
    ASSERT_EQ(call::GetColumnCount(listRef()), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(call::GetColumnTitle(listRef(), c).view(), rt::Gbk(titles[c]));
        EXPECT_EQ(table->columnWidth(c), widths[c]);
    }
    EXPECT_TRUE(table->showGrid());
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(table->horizontalHeader()->isVisible());
    EXPECT_TRUE(table->horizontalHeader()->sectionsClickable());
    EXPECT_EQ(table->frameShape(), QFrame::StyledPanel);

    // Inserting a row does not select it. Pending model updates are flushed before the selection
    // is read.
    call::InsertRow(listRef());
    list->model().flushUpdates();
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_FALSE(table->selectionModel()->hasSelection());
}

TEST_F(ListViewCommands, GetCellTextReturnsALongCellWholeAndAnEmptyCellAsTheNullText) {
    call::InsertRow(listRef());
    // A 2000-byte cell with a GBK character pair at offset 100 comes back whole.
    std::string longText(2000, 'x');
    longText.replace(100, 4, rt::Gbk("快递"));
    call::SetCellText(listRef(), 0, 2, longText.c_str());
    EXPECT_EQ(call::GetCellText(listRef(), 0, 2).view(), longText);

    // An empty cell answers a text-typed result with a null pointer. So do rows 1 and -1 and
    // columns 4 and -1, which lie outside the one-row, four-column table.
    Triplet empty = call(ListViewCommand::GetCellText, {Triplet::Int(0), Triplet::Int(1)});
    EXPECT_EQ(empty.type, rt::kTypeText);
    EXPECT_EQ(empty.pointer(), nullptr);
    for (auto [row, column] : {std::pair{1, 0}, {-1, 0}, {0, 4}, {0, -1}})
        EXPECT_EQ(call(ListViewCommand::GetCellText, {Triplet::Int(row), Triplet::Int(column)}).pointer(), nullptr)
            << row << "," << column;
}

TEST_F(ListViewCommands, InsertRowAppliesEachOptionalArgumentsRule) {
    call::InsertRow(listRef(), {}, "first");
    call::InsertRow(listRef(), {}, "second");
    struct Case {
        std::vector<Triplet> args;
        int32_t index;
        const char* caption;
        int32_t image, stateImage, indent, data;
    };
    const Triplet none = Triplet::Omitted();
    // There are 2 rows before the first case. Absent, negative or too-large positions append, and
    // position 1 inserts before "second". Image -4, state image -9 and indent -3 are stored as -1,
    // 0 and 0. Image 2, state image 0, indent 3 and data 77 are stored as 2, 1, 3 and 77.
    const Case cases[] = {
        {{}, 2, "", -1, 0, 0, 0},                 // every argument absent: appends
        {{Triplet::Int(-5)}, 3, "", -1, 0, 0, 0}, // a negative position appends
        {{Triplet::Int(99)}, 4, "", -1, 0, 0, 0}, // past the end appends
        {{Triplet::Int(1), Triplet::Text("mid")}, 1, "mid", -1, 0, 0, 0},
        {{none, none, Triplet::Int(-4), Triplet::Int(-9), Triplet::Int(-3)}, 6, "", -1, 0, 0, 0},
        {{none, none, Triplet::Int(2), Triplet::Int(0), Triplet::Int(3), Triplet::Int(77)}, 7, "", 2, 1, 3, 77},
        {{none, none, none, Triplet::Int(-1)}, 8, "", -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t before = call::GetRowCount(listRef());
        Triplet result = call(ListViewCommand::InsertRow, c.args);
        ASSERT_EQ(result.asInt(), c.index) << "row " << c.index;
        EXPECT_EQ(call::GetRowCount(listRef()), before + 1);
        const ListRow* row = list->model().row(c.index);
        EXPECT_EQ(row->cells.text(0), c.caption);
        EXPECT_EQ(row->image, c.image);
        EXPECT_EQ(row->stateImage, c.stateImage);
        EXPECT_EQ(row->indent, c.indent);
        EXPECT_EQ(row->data, c.data);
    }
    // The insert at position 1 moved "second" from row 1 to row 2.
    EXPECT_EQ(call::GetCellText(listRef(), 0).view(), "first");
    EXPECT_EQ(call::GetCellText(listRef(), 2).view(), "second");
}

TEST_F(ListViewCommands, SetCellTextDefaultsAndMissingCellsChangeNothing) {
    call::InsertRow(listRef(), {}, "caption");
    // An omitted column means column 0, and an omitted text empties the cell.
    call(ListViewCommand::SetCellText, {Triplet::Int(0), Triplet::Omitted(), Triplet::Text("zero")});
    EXPECT_EQ(call::GetCellText(listRef(), 0, 0).view(), "zero");
    call::SetCellText(listRef(), 0, 3, "company");
    call(ListViewCommand::SetCellText, {Triplet::Int(0), Triplet::Int(3)}); // text absent: empty
    EXPECT_TRUE(call::GetCellText(listRef(), 0, 3).empty());

    // Writes to column 4 or to rows 1 and -1 change nothing: still one row of four cells.
    call::SetCellText(listRef(), 0, 4, "no such column");
    call::SetCellText(listRef(), 1, 0, "no such row");
    call::SetCellText(listRef(), -1, 0, "no such row");
    EXPECT_EQ(call::GetRowCount(listRef()), 1);
    EXPECT_EQ(list->model().row(0)->cells.count(), 4);
    EXPECT_TRUE(call::GetCellText(listRef(), 0, 4).empty());
}

TEST_F(ListViewCommands, DeleteAllRowsKeepsTheColumns) {
    for (int i = 0; i < 5; ++i)
        call::InsertRow(listRef());
    list->model().flushUpdates();
    call::DeleteAllRows(listRef());
    EXPECT_EQ(call::GetRowCount(listRef()), 0);
    EXPECT_EQ(list->model().rowCount(), 0);
    EXPECT_EQ(call::GetColumnCount(listRef()), 4);
    EXPECT_EQ(call::InsertRow(listRef()), 0);
}

TEST_F(ListViewCommands, GetColumnTitleOfAMissingColumnIsEmptyAndALongTitleIsCutToItsBuffer) {
    EXPECT_EQ(call(ListViewCommand::GetColumnTitle, {Triplet::Int(4)}).pointer(), nullptr);
    EXPECT_EQ(call(ListViewCommand::GetColumnTitle, {Triplet::Int(-1)}).pointer(), nullptr);

    // 1,022 ASCII bytes and then a two-byte character: the character does not fit in 1,023.
    std::string title = std::string(1022, 'a') + rt::Gbk("单号");
    setProperty(ListViewProperty::Columns, 0, WriteColumns({{false, -1, ColumnAlignment::Left, 10, title}}));
    // The title keeps its 1,022 bytes and drops the whole two-byte character, not half of it.
    EXPECT_EQ(call::GetColumnTitle(listRef(), 0).view(), std::string(1022, 'a'));
}

TEST_F(ListViewCommands, GetColumnCountCountsTheHeaderEvenHiddenAndIsZeroWithoutOne) {
    // A hidden header still counts its 4 columns; switching to large icons gives 0.
    setProperty(ListViewProperty::HideHeader, 1);
    EXPECT_FALSE(list->reportView()->horizontalHeader()->isVisible());
    EXPECT_EQ(call::GetColumnCount(listRef()), 4);
    setProperty(ListViewProperty::ViewType, static_cast<uint32_t>(ListViewType::LargeIcons));
    EXPECT_EQ(call::GetColumnCount(listRef()), 0);
    // Without a header only the first column takes text.
    call::InsertRow(listRef(), {}, "icon");
    call::SetCellText(listRef(), 0, 1, "ignored");
    EXPECT_TRUE(call::GetCellText(listRef(), 0, 1).empty());
    EXPECT_EQ(call::GetCellText(listRef(), 0, 0).view(), "icon");
}

TEST_F(ListViewCommands, ASortedListPlacesInsertedRowsByCaption) {
    // With SortOrder 1 the position 0 passed to each insert is overridden: rows end up in caption
    // order, "Alpha", "bravo", "charlie", "delta".
    setProperty(ListViewProperty::SortOrder, 1);
    for (const char* caption : {"delta", "Alpha", "charlie", "bravo"})
        call::InsertRow(listRef(), 0, caption);
    std::vector<std::string> order;
    for (int r = 0; r < 4; ++r)
        order.push_back(call::GetCellText(listRef(), r).str());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
    setProperty(ListViewProperty::SortOrder, 2);
    // With SortOrder 2, "echo" lands at row 0 even though no position is given.
    EXPECT_EQ(call::InsertRow(listRef(), {}, "echo"), 0);
}

TEST_F(ListViewCommands, RowsOfHiddenGroupsLeaveTheViewOnlyAndBoldRowsShowBold) {
    for (int i = 0; i < 4; ++i)
        call::InsertRow(listRef());
    // Groups 0, 3, 3 and 31; a group past 31 is group 0.
    call::SetRowGroup(listRef(), 1, 3);
    call::SetRowGroup(listRef(), 2, 3);
    call::SetRowGroup(listRef(), 3, 31);
    call::SetRowGroup(listRef(), 0, 32);
    list->model().flushUpdates();
    QTableView* table = list->reportView();
    auto hidden = [&] {
        std::vector<bool> rows;
        for (int row = 0; row < 4; ++row)
            rows.push_back(table->isRowHidden(row));
        return rows;
    };
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false}));
    // Bit n of the mask hides group n. Bits 3 and 31 hide rows 1, 2 and 3 (groups 3, 3 and 31).
    // Row 0, given group 32, is in group 0 and stays shown.
    call::SetHiddenGroups(listRef(), 1u << 3 | 1u << 31);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, true, true}));
    // A row moving into a shown group is shown at once; the commands still see every row.
    call::SetRowGroup(listRef(), 2, 5);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(call::GetRowCount(listRef()), 4);
    call::SetHiddenGroups(listRef(), 0);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false}));

    // Bold reaches every column of the row, and clearing it removes the bold font again.
    call::SetRowBold(listRef(), 1, true);
    list->model().flushUpdates();
    // Reads FontRole from the model; no font, or a font that is not bold, counts as not bold.
    auto bold = [&](int row, int column) {
        QVariant font = list->model().data(list->model().index(row, column), Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    };
    EXPECT_TRUE(bold(1, 0));
    EXPECT_TRUE(bold(1, 3));
    EXPECT_FALSE(bold(0, 0));
    call::SetRowBold(listRef(), 1, false);
    EXPECT_FALSE(bold(1, 2));
}
