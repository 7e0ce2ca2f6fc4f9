// The list view's property block, its records, its defaults, clamping and the rule
// of which changes need a new control.

#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/QtColour.h"
#include "units/ListViewRecords.h"

#include <QApplication>

using namespace units;
using units_test::ListViewFixture;

namespace {

// Every field is set away from its default, so a round trip notices any field the writer or reader
// drops; the font is a 60-byte string.
ListViewProperties EveryFieldChanged() {
    ListViewProperties p;
    p.border = 4;
    p.textColor = 0x123456;
    p.textBackColor = 0x654321;
    p.backColor = 0xFF000000;
    p.font = std::string(60, 'f');
    p.viewType = 2;
    p.iconAlignment = 1;
    p.autoArrange = false;
    p.wrapLabels = false;
    p.columns = "c";
    p.hideHeader = true;
    p.headerImages = "h";
    p.headerClickable = false;
    p.fullRowSelect = true;
    p.gridLines = true;
    p.headerDragDrop = true;
    p.images = "i";
    p.stateImages = "s";
    p.hotTracking = true;
    p.handCursor = false;
    p.underlineCold = false;
    p.underlineHot = false;
    p.editLabels = true;
    p.sortOrder = 2;
    p.checkBoxes = true;
    p.flatScrollBars = true;
    p.singleSelection = false;
    p.currentSelection = 7;
    p.showSelectionAlways = true;
    p.initialRows = "r";
    return p;
}

} // namespace

TEST(ListViewBlock, RoundTripsEveryField) {
    ListViewProperties p = EveryFieldChanged();
    auto read = ReadListViewBlock(WriteListViewBlock(p));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), p);
}

TEST(ListViewBlock, EmptyDataGivesTheDefaults) {
    auto read = ReadListViewBlock({});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), ListViewProperties{});
}

// Byte 0 is the version. Version 2 fails with a message naming the version, and version 0 is still
// read.
TEST(ListViewBlock, RejectsANewerVersionAndATruncatedBlock) {
    std::vector<std::byte> block = WriteListViewBlock(ListViewProperties{});
    std::vector<std::byte> version2 = block;
    version2[0] = std::byte{2};
    auto newer = ReadListViewBlock(version2);
    EXPECT_FALSE(newer.ok());
    EXPECT_NE(newer.error().find("version 2"), std::string::npos);

    std::vector<std::byte> version0 = block;
    version0[0] = std::byte{0};
    EXPECT_TRUE(ReadListViewBlock(version0).ok());

    block.resize(block.size() - 1); // the last block's length word is cut
    EXPECT_FALSE(ReadListViewBlock(block).ok());
}

// Out-of-range choices are clamped on read: border 9 becomes 5, view type -2 becomes 0, icon
// alignment 5 becomes 1, sort order 3 becomes 2 and selection -9 becomes -1.
TEST(ListViewBlock, ClampsChoicesWhenLoading) {
    ListViewProperties p;
    p.border = 9;
    p.viewType = -2;
    p.iconAlignment = 5;
    p.sortOrder = 3;
    p.currentSelection = -9;
    auto read = ReadListViewBlock(WriteListViewBlock(p));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().border, 5);
    EXPECT_EQ(read.value().viewType, 0);
    EXPECT_EQ(read.value().iconAlignment, 1);
    EXPECT_EQ(read.value().sortOrder, 2);
    EXPECT_EQ(read.value().currentSelection, -1);
}

TEST(ListViewRecords, ColumnsRoundTripAndACutRecordEndsTheList) {
    std::vector<ListColumn> columns = {
        {true, 3, ColumnAlignment::Right, 77, rt::Gbk("地点")},
        {false, -1, ColumnAlignment::Centre, 0, ""},
    };
    std::string block = WriteColumns(columns);
    EXPECT_EQ(ParseColumns(block), columns);
    // An unknown alignment reads as left; a record without its title's NUL is dropped.
    std::string odd = block;
    // Byte 5 is the first record's alignment. Dropping the block's last byte takes away the second
    // record's title NUL, so only the first record is left.
    odd[5] = 9;
    EXPECT_EQ(ParseColumns(odd).front().alignment, ColumnAlignment::Left);
    EXPECT_EQ(ParseColumns(block.substr(0, block.size() - 1)).size(), 1u);
}

TEST(ListViewRecords, RowsCollectTheirCellsAndSkipCellsBeforeTheFirstRow) {
    std::vector<InitialRow> rows = {
        {1, 0, 2, 42, "a", "tip a", {{-1, "a1"}, {5, "a2"}}},
        {-1, -1, 0, 0, "b", "", {}},
    };
    std::string block = WriteInitialRows(rows);
    EXPECT_EQ(ParseInitialRows(block), rows);

    // A row record of 17 fixed bytes, "x" and an empty tip, then the cell record alone is kept.
    std::string orphan = WriteInitialRows({{-1, -1, 0, 0, "x", "", {{-1, "orphan"}}}}).substr(17 + 2 + 1);
    // Cutting 17 + 2 + 1 = 20 bytes leaves only the orphan cell record. Placed in front of the
    // real rows, it is skipped and the parse matches rows.
    EXPECT_EQ(ParseInitialRows(orphan + block), rows);
}

// Whether a change needs a new control can depend on the properties after the change.
// IconAlignment and AutoArrange recreate only in the default icon view, Columns only in report
// view, and HandCursor only when hot tracking is on.
TEST(ListViewRecreation, FollowsTheRuleOfEachProperty) {
    using P = ListViewProperty;
    ListViewProperties report = units_test::ToolListProperties();
    ListViewProperties icons;
    ListViewProperties hot = report;
    hot.hotTracking = true;
    struct Case {
        P property;
        const ListViewProperties& after;
        bool recreates;
    };
    const Case cases[] = {
        {P::ViewType, report, true},
        {P::ViewType, icons, true},
        {P::IconAlignment, icons, true},
        {P::IconAlignment, report, false},
        {P::AutoArrange, icons, true},
        {P::AutoArrange, report, false},
        {P::Columns, report, true},
        {P::Columns, icons, false},
        {P::HeaderClickable, report, true},
        {P::FullRowSelect, icons, false},
        {P::GridLines, report, true},
        {P::HeaderDragDrop, report, true},
        {P::HotTracking, report, true},
        {P::EditLabels, icons, true},
        {P::SortOrder, report, true},
        {P::CheckBoxes, report, true},
        {P::FlatScrollBars, icons, true},
        {P::SingleSelection, report, true},
        {P::ShowSelectionAlways, icons, true},
        {P::HandCursor, report, false},
        {P::HandCursor, hot, true},
        {P::UnderlineCold, hot, true},
        {P::UnderlineHot, report, false},
        {P::Border, report, false},
        {P::TextColor, report, false},
        {P::Font, report, false},
        {P::WrapLabels, icons, false},
        {P::HideHeader, report, false},
        {P::Images, report, false},
        {P::InitialRows, report, false},
        {P::CurrentSelection, report, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListViewChangeNeedsRecreation(c.property, c.after), c.recreates)
            << "property " << static_cast<int>(c.property);
}

// --- Through the unit's operations ---------------------------------------------------------

using ListViewPropertyOps = ListViewFixture;

TEST_F(ListViewPropertyOps, AUnitWithoutTypeDataAnswersTheDefaults) {
    ASSERT_TRUE(createList(std::vector<std::byte>{}));
    using P = ListViewProperty;
    // Each expected word is the property's unsigned 32-bit value, so CurrentSelection -1 reads as
    // 0xFFFFFFFF.
    const std::pair<P, uint32_t> words[] = {
        {P::Border, 1},
        {P::TextColor, 0},
        {P::TextBackColor, 0xFFFFFF},
        {P::BackColor, 0xFFFFFF},
        {P::ViewType, 0},
        {P::IconAlignment, 0},
        {P::AutoArrange, 1},
        {P::WrapLabels, 1},
        {P::HideHeader, 0},
        {P::HeaderClickable, 1},
        {P::FullRowSelect, 0},
        {P::GridLines, 0},
        {P::HeaderDragDrop, 0},
        {P::HotTracking, 0},
        {P::HandCursor, 1},
        {P::UnderlineCold, 1},
        {P::UnderlineHot, 1},
        {P::EditLabels, 0},
        {P::SortOrder, 0},
        {P::CheckBoxes, 0},
        {P::FlatScrollBars, 0},
        {P::SingleSelection, 1},
        {P::CurrentSelection, 0xFFFFFFFF},
        {P::ShowSelectionAlways, 0},
    };
    for (auto [property, expected] : words)
        EXPECT_EQ(getProperty(property).word, expected) << "property " << static_cast<int>(property);
    for (P block : {P::Font, P::Columns, P::HeaderImages, P::Images, P::StateImages, P::InitialRows, P::EditedText})
        EXPECT_TRUE(getProperty(block).bytes.empty()) << "property " << static_cast<int>(block);
}

TEST_F(ListViewPropertyOps, ClampsWrittenChoices) {
    ASSERT_TRUE(createList(std::vector<std::byte>{}));
    using P = ListViewProperty;
    struct Case {
        P property;
        int32_t written;
        uint32_t read;
    };
    // Writes are clamped the same way as loading: border 9 becomes 5 and -3 becomes 0, sort order
    // goes into 0 to 2, icon alignment 2 becomes 1 and view type 7 becomes 3.
    const Case cases[] = {
        {P::Border, 9, 5},        {P::Border, -3, 0},  {P::SortOrder, -1, 0}, {P::SortOrder, 5, 2},
        {P::IconAlignment, 2, 1}, {P::ViewType, 7, 3}, {P::ViewType, -1, 0},
    };
    for (const Case& c : cases) {
        setProperty(c.property, static_cast<uint32_t>(c.written));
        EXPECT_EQ(getProperty(c.property).word, c.read) << "property " << static_cast<int>(c.property);
    }
    // A selection below -1 is stored as -1.
    setProperty(P::CurrentSelection, static_cast<uint32_t>(-7));
    EXPECT_EQ(list->properties().currentSelection, -1);
}

TEST_F(ListViewPropertyOps, ColoursReadFromTheControlResolveButtonFaceExceptTheTextColour) {
    ASSERT_TRUE(createList(std::vector<std::byte>{}));
    using P = ListViewProperty;
    uint32_t buttonFace = rt::ToColourRef(QApplication::palette().color(QPalette::Button));
    // 0xFF000000 reads back unchanged as the text colour but reads as the button face colour for
    // the text background. BackColor 0x00336699 reaches the palette as red 0x99, green 0x66, blue
    // 0x33.
    setProperty(P::TextColor, 0xFF000000);
    setProperty(P::TextBackColor, 0xFF000000);
    setProperty(P::BackColor, 0x00336699);
    EXPECT_EQ(getProperty(P::TextColor).word, 0xFF000000u);
    EXPECT_EQ(getProperty(P::TextBackColor).word, buttonFace);
    EXPECT_EQ(getProperty(P::BackColor).word, 0x00336699u);
    EXPECT_EQ(list->view()->palette().color(QPalette::Base), QColor(0x99, 0x66, 0x33));
    // Operation 5 gives the stored values, not the resolved ones.
    auto stored = ReadListViewBlock(list->allData());
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value().textBackColor, 0xFF000000u);
}

// Writing EditedText leaves it empty.
TEST_F(ListViewPropertyOps, WritingEditedTextDoesNothing) {
    ASSERT_TRUE(createList(std::vector<std::byte>{}));
    setProperty(ListViewProperty::EditedText, 0, "new");
    EXPECT_TRUE(getProperty(ListViewProperty::EditedText).bytes.empty());
}

// A 60-byte record with height -20, weight 700 and italic 1 gives a 20-pixel bold italic font and
// reads back byte for byte. One byte more, 61 bytes, falls back to the default GUI font.
TEST_F(ListViewPropertyOps, AFontRecordOfSixtyBytesIsUsedAndAnyOtherGivesTheDefaultFont) {
    ASSERT_TRUE(createList(std::vector<std::byte>{}));
    rt::LogicalFont record = rt::DefaultGuiFont();
    record.height = -20;
    record.weight = 700;
    record.italic = 1;
    setProperty(ListViewProperty::Font, 0, record.bytes());
    EXPECT_EQ(list->view()->font().pixelSize(), 20);
    EXPECT_TRUE(list->view()->font().bold());
    EXPECT_TRUE(list->view()->font().italic());
    EXPECT_EQ(getProperty(ListViewProperty::Font).bytes, record.bytes());

    setProperty(ListViewProperty::Font, 0, record.bytes() + "x");
    EXPECT_EQ(list->view()->font(), rt::ToQFont(rt::DefaultGuiFont()));
}
