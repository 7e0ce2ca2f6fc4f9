// What the list writes stays readable whatever the application's palette: the rows'
// text on their own background and the hint an empty list shows.

#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "units/ListViewEmptyHint.h"
#include "units/ListViewLibrary.h"
#include "units/RowTint.h"

#include <QApplication>
#include <QPalette>
#include <QTableView>

using namespace units;
using units_test::ListViewFixture;

namespace {

// 4.5: the contrast that body text needs to be read comfortably (WCAG AA).
constexpr double kReadable = 4.5;

// Only Window, Base, Text, WindowText and disabled Text are set, with light text on a dark base.
// Every other role keeps the value of a default-constructed QPalette.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
    return dark;
}

// Each test runs twice: once with "light", which leaves the application palette as it was, and
// once with "dark", which installs DarkPalette.
class ListViewReadability : public ListViewFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The application palette is process-wide, so it is saved here and restored in TearDown to
        // keep the dark palette from leaking into later tests.
        saved_ = QApplication::palette();
        if (std::string(GetParam()) == "dark")
            QApplication::setPalette(DarkPalette());
        // The list is created only after the palette is chosen, so it is built under the palette
        // the test names.
        ASSERT_TRUE(createList(units_test::ToolListProperties()));
    }
    void TearDown() override { QApplication::setPalette(saved_); }

    // What the view paints a cell's text in: the model's colour, else the view palette's.
    QColor TextColour(int row) const {
        // Column 1 is read because that is the column the tint test writes its text into.
        QVariant brush = list->model().data(list->model().index(row, 1), Qt::ForegroundRole);
        return brush.isValid() ? brush.value<QBrush>().color() : list->view()->palette().color(QPalette::Text);
    }
    QColor RowBackground(int row) const {
        QVariant brush = list->model().data(list->model().index(row, 1), Qt::BackgroundRole);
        return brush.isValid() ? brush.value<QBrush>().color() : list->view()->palette().color(QPalette::Base);
    }

private:
    QPalette saved_;
};

TEST_P(ListViewReadability, RowTextReadsOnEveryTint) {
    // Each tint from 0 to kRowTintCount-1 gets one row. The check below treats row r as the row
    // given tint r.
    for (int32_t tint = 0; tint < kRowTintCount; ++tint) {
        int32_t row = call::InsertRow(listRef(), {}, "1");
        call::SetCellText(listRef(), row, 1, "P1");
        call::SetRowTint(listRef(), row, tint);
    }
    // Rows written by commands stay pending for the model until a flush, so without this step the
    // model has no rows to read colours from.
    list->model().flushUpdates();
    for (int row = 0; row < kRowTintCount; ++row)
        EXPECT_GE(ContrastRatio(TextColour(row), RowBackground(row)), kReadable) << "tint " << row;
}

TEST_P(ListViewReadability, TheEmptyListHintReadsOnTheListsBackground) {
    // 0x1E1E1E is 30,30,30, the same colour as DarkPalette's Base, so one of the two back colours
    // matches the dark palette.
    for (uint32_t back : {0xFFFFFFu, 0x1E1E1Eu}) {
        setProperty(ListViewProperty::BackColor, back);
        call::SetEmptyHint(listRef(), rt::Gbk("把单号文件拖到这里").c_str());
        auto* hint = list->view()->findChild<ListViewEmptyHint*>(QStringLiteral("emptyListHint"));
        ASSERT_NE(hint, nullptr);
        // The background is read from the viewport palette's Base role, so the test passes only if
        // the back-colour write lands in that role.
        const QColor background = list->view()->viewport()->palette().color(QPalette::Base);
        EXPECT_GE(ContrastRatio(hint->colour(), background), kReadable)
            << "background " << background.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ListViewReadability, ::testing::Values("light", "dark"));

} // namespace
