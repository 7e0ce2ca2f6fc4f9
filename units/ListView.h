#pragma once

// The list view unit (library 2, type 4): a list of rows with a header of
// columns, shown as large icons, small icons, a list or a report.
//
// The unit's widget is a plain frame that holds the current view: a QTableView for
// the report view, a QListView for the others, both over the unit's own
// ListViewModel. A change that the control cannot take live (a new view type, new
// columns, selection style...) builds a new view inside the frame over the same
// model, so rows survive it and the unit keeps its widget and window handle.
//
// Events (compact form): 0 current row changed, 1 row activated, 2 column clicked
// (column), 3 hot row changed (row), 4 clicked, 5 right-clicked, 6 label edit
// starting (row; a false answer cancels), 7 label edit ended (row; a false answer
// rejects the text, which `EditedText` holds meanwhile), 8 check state changed
// (row, state). The common focus events -7 and -8 come from the window layer's
// focus handling, which covers the view inside the unit's frame.

#include "runtime/window/UnitType.h"
#include "units/ListViewModel.h"
#include "units/ListViewProperties.h"

#include <QAbstractItemView>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

class QTableView;

namespace units {

class ListViewDelegate;
class ListViewInput;

enum class ListViewEvent : int32_t {
    CurrentRowChanged = 0,
    RowActivated = 1,
    ColumnClicked = 2,
    HotRowChanged = 3,
    Clicked = 4,
    RightClicked = 5,
    LabelEditStarting = 6,
    LabelEditEnded = 7,
    CheckStateChanged = 8,
};

class ListView final : public rt::UnitObject {
public:
    // Null when the property block does not load.
    static std::unique_ptr<ListView> Create(const rt::UnitCreateInfo& info);
    ~ListView() override;

    // --- Unit operations (property numbers counted from 8) ---
    // Applies a new value; answers 0: what needs a new control is re-created here, in place.
    int32_t changeProperty(int32_t typeProperty, const rt::PropertyValue& value);
    rt::PropertyValue property(int32_t typeProperty) const;
    std::vector<std::byte> allData() const { return WriteListViewBlock(props_); }

    // --- For the commands ---
    ListViewModel& model() { return *model_; }
    const ListViewModel& model() const { return *model_; }
    // Header items: the columns when the view has a header control, else 0.
    int32_t headerItemCount() const;
    // The header text of a column as the control hands it out; empty when there is none.
    std::string columnTitle(int32_t column) const;

    // --- State ---
    const ListViewProperties& properties() const { return props_; }
    QAbstractItemView* view() const { return view_; }
    QTableView* reportView() const;
    // First selected row, or -1.
    int32_t selectedRow() const;
    // Where a popup for `row` opens, in screen coordinates: under the row's first cell while
    // the row is in sight, else the top left corner of the rows' area.
    QPoint rowPopupPoint(int32_t row) const;
    const std::string& editedText() const { return editedText_; }
    void setEditedText(std::string gbk) { editedText_ = std::move(gbk); }
    // How many times the view has been built (re-creations + 1).
    int32_t viewGeneration() const { return viewGeneration_; }

    // The window's filter offers each event of the window here first (operation 11).
    bool offerMessage(QObject* target, QEvent* event);

    // The report column that takes the width the other columns leave in the view, so
    // that every column stays in sight when a scroll bar narrows the view; -1: none.
    void setFillColumn(int32_t column);

    // The text shown centred while the list has no rows (GBK; empty: none).
    void setEmptyHint(std::string textGbk);
    const std::string& emptyHint() const { return emptyHint_; }

    std::optional<int32_t> raise(ListViewEvent event, std::initializer_list<int32_t> args = {}) const {
        return RaiseEvent(static_cast<int32_t>(event), args);
    }

private:
    ListView(const rt::UnitCreateInfo& info, QWidget* frame, ListViewProperties properties);

    void buildView();
    // Deletes the view; its teardown raises no events.
    void releaseView();
    void configureReport(QTableView& table);
    void configureIcons();
    void connectView();
    void applyFont();
    void applyColours();
    void applyBorder();
    void applyImages();
    void applyHotCursor();
    void applyHeaderStyle();
    void applyLabelWrap();
    void fitRowHeight();
    void applyCurrentSelection();
    // Hides or shows the view's rows first..last as the model's tint filter says.
    void applyHiddenRows(int32_t first, int32_t last);
    void applyFillColumn();
    void fillInitialRows();
    // Gives the current view the empty-list hint (ListViewEmptyHint.cpp).
    void attachEmptyHint();

    ListViewProperties props_;
    std::unique_ptr<ListViewModel> model_;
    QPointer<QAbstractItemView> view_;
    ListViewDelegate* delegate_ = nullptr; // owned by the view
    ListViewInput* input_ = nullptr;       // owned by the view
    uint32_t controlTextColour_ = 0;       // colours as the control holds them
    uint32_t controlTextBackColour_ = 0;
    uint32_t controlBackColour_ = 0;
    std::string editedText_;
    std::string emptyHint_;
    QPointer<QObject> emptyHintPainter_; // owned by the view
    int32_t fillColumn_ = -1;
    int32_t viewGeneration_ = 0;
};

} // namespace units
