/*
 * Builds the list view unit: a frame widget with a zero-margin layout holds a view over a
 * ListViewModel, and the unit's properties decide how that view looks and which rows it starts
 * with. Create reads the stored block, then builds the view, fills the template rows and applies
 * the current selection, in that order. A property write either rebuilds the view, when the change
 * calls for it, or refreshes only the part it affects. Reads can come from live state such as the
 * edited text, the control colours or the selected row instead of the stored properties.
 */
#include "units/ListView.h"

#include "runtime/Gates.h"
#include "units/ListViewInput.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace units {
namespace {

// Header texts are handed out through a buffer of this size, terminator included.
constexpr size_t kTitleBufferSize = 1024;

// The longest prefix of a GBK text that fits `limit` bytes without splitting a character.
std::string_view FitGbk(std::string_view text, size_t limit) {
    // A text that already fits is returned whole.
    if (text.size() <= limit)
        return text;
    size_t end = 0;
    while (end < text.size()) {
        // A byte of 0x81 or more starts a two-byte character: with a limit of 3, the text A + one
        // two-byte character + B keeps A and the pair, 3 bytes, and drops B, while a pair that
        // would end past the limit is dropped whole.
        size_t next = end + (static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace

std::unique_ptr<ListView> ListView::Create(const rt::UnitCreateInfo& info) {
    auto loaded = ReadListViewBlock(info.typeData);
    if (!loaded)
        return nullptr;
    auto* frame = new QWidget(info.parent);
    frame->setGeometry(info.left, info.top, info.width, info.height);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame->setEnabled((info.style & rt::style::kDisabled) == 0);
    // Visibility is set only for a frame with a parent, since a parentless widget that is shown
    // becomes a top-level window.
    if (info.parent)
        frame->setVisible((info.style & rt::style::kVisible) != 0);

    std::unique_ptr<ListView> unit(new ListView(info, frame, std::move(loaded).value()));
    // The view is built before the rows and the selection, because applyCurrentSelection does
    // nothing without a view and its selection model.
    unit->buildView();
    unit->fillInitialRows();
    unit->applyCurrentSelection();
    return unit;
}

ListView::ListView(const rt::UnitCreateInfo& info, QWidget* frame, ListViewProperties properties)
    : UnitObject(info, frame), props_(std::move(properties)), model_(std::make_unique<ListViewModel>()) {
    // The model reports which row range changed visibility, so the view can hide or show just
    // those rows.
    model_->setVisibilityListener([this](int32_t first, int32_t last) { applyHiddenRows(first, last); });
}

ListView::~ListView() {
    // The views refer to the model: they go first, and raise no events on the way.
    releaseView();
    setWidget(nullptr);
}

QTableView* ListView::reportView() const { return qobject_cast<QTableView*>(view_.data()); }

int32_t ListView::headerItemCount() const {
    // Without a header the model's columns still exist but count as zero header items; columnTitle
    // also returns empty then.
    return model_->hasHeader() ? static_cast<int32_t>(model_->columns().size()) : 0;
}

std::string ListView::columnTitle(int32_t column) const {
    const auto& columns = model_->columns();
    if (!model_->hasHeader() || column < 0 || static_cast<size_t>(column) >= columns.size())
        return {};
    // Titles are cut to at most 1023 bytes, leaving room for the terminator, and never in the
    // middle of a two-byte character.
    return std::string(FitGbk(columns[static_cast<size_t>(column)].title, kTitleBufferSize - 1));
}

QPoint ListView::rowPopupPoint(int32_t row) const {
    // Without a view the popup point is the frame's top-left, in screen coordinates.
    if (!view_)
        return widget()->mapToGlobal(QPoint(0, 0));
    QWidget* rows = view_->viewport();
    const QRect cell = view_->visualRect(model_->index(row, 0));
    // The row's bottom-left corner is used only while it lies inside the viewport; a row scrolled
    // out of sight falls back to the viewport's top-left.
    if (cell.isValid() && rows->rect().contains(cell.bottomLeft()))
        return rows->mapToGlobal(cell.bottomLeft());
    return rows->mapToGlobal(QPoint(0, 0));
}

int32_t ListView::selectedRow() const {
    if (!view_ || !view_->selectionModel())
        return -1;
    int32_t first = -1;
    // The selection may hold several ranges in any order, so the smallest top row of all of them
    // is taken; -1 means nothing is selected.
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

bool ListView::offerMessage(QObject* target, QEvent* event) {
    // input_ sees the event first, but the event is never consumed: false lets it continue to its
    // target.
    if (input_)
        input_->selectBeforeRightPress(target, event);
    return false;
}

// --- Properties ------------------------------------------------------------------------

int32_t ListView::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    const ListViewPropertyRow* row = FindListViewProperty(typeProperty + kListViewFirstOwnProperty);
    // Unknown numbers and rows marked None are neither stored nor applied, and the write still
    // answers 0.
    if (!row || row->serve.change == ListViewChange::None)
        return 0;
    rt::StoreKept(props_, *row, value);
    // The rebuild test runs after storing, so it sees the new values; a rebuilt view gets the
    // current selection applied again.
    if (ListViewChangeNeedsRecreation(row->index, props_)) {
        buildView();
        applyCurrentSelection();
        return 0;
    }
    switch (row->serve.change) {
    case ListViewChange::Border:
        applyBorder();
        break;
    case ListViewChange::Colours:
        applyColours();
        break;
    case ListViewChange::Font:
        applyFont();
        break;
    case ListViewChange::LabelWrap:
        applyLabelWrap();
        break;
    case ListViewChange::HeaderStyle:
        applyHeaderStyle();
        break;
    case ListViewChange::Images:
        applyImages();
        break;
    case ListViewChange::InitialRows:
        fillInitialRows();
        break;
    case ListViewChange::CurrentSelection:
        applyCurrentSelection();
        break;
    default:
        break; // stored; takes effect with the styles that use it
    }
    return 0;
}

rt::PropertyValue ListView::property(int32_t typeProperty) const {
    const ListViewPropertyRow* row = FindListViewProperty(typeProperty + kListViewFirstOwnProperty);
    if (!row)
        return {};
    // Wraps an int as the unsigned word of a PropertyValue, so -1 reads as 0xFFFFFFFF.
    auto word = [](int32_t v) { return rt::PropertyValue{static_cast<uint32_t>(v), {}}; };
    switch (row->serve.read) {
    // Live readings answer from the unit's state instead of props_; only Stored falls through to
    // the kept value below.
    case ListViewReading::Stored:
        break;
    case ListViewReading::EditedText:
        return {0, editedText_};
    case ListViewReading::ControlTextColour:
        return word(static_cast<int32_t>(controlTextColour_));
    case ListViewReading::ControlTextBackColour:
        return word(static_cast<int32_t>(controlTextBackColour_));
    case ListViewReading::ControlBackColour:
        return word(static_cast<int32_t>(controlBackColour_));
    case ListViewReading::SelectedRow:
        return word(selectedRow());
    }
    return rt::LoadKept<rt::PropertyValue>(props_, *row);
}

// --- Rows from the template ------------------------------------------------------------

void ListView::fillInitialRows() {
    ListViewModel& m = *model_;
    // The model is emptied first, so refilling after an InitialRows change replaces the rows
    // instead of adding to them.
    m.removeAllRows();
    auto valid = [](const std::optional<ListImageList>& list, int32_t index) { return list && list->contains(index); };
    std::vector<std::string> tips;
    int32_t next = 0;
    for (InitialRow& record : ParseInitialRows(props_.initialRows)) {
        // Image indexes missing from the current lists become none; state images are stored
        // 1-based, so template state image 0 becomes 1 and an invalid one becomes 0.
        int32_t image = valid(m.rowImages(), record.image) ? record.image : -1;
        int32_t state = valid(m.stateImages(), record.stateImage) ? record.stateImage + 1 : 0;
        // Indent applies only in report style and never goes below 0.
        int32_t indent = props_.isReport() ? std::max(record.indent, 0) : 0;
        int32_t row = m.insertRow(next++, record.text, image, state, indent, record.data);
        for (size_t c = 0; c < record.cells.size(); ++c) {
            // Template cells start at column 1, because the row's own text fills column 0.
            auto column = static_cast<int32_t>(c + 1);
            m.setCellText(row, column, record.cells[c].text);
            m.setCellImage(row, column, valid(m.rowImages(), record.cells[c].image) ? record.cells[c].image : -1);
        }
        // Every row adds one tip, empty ones included, so the tip list stays in row order.
        tips.push_back(std::move(record.tip));
    }
    m.setTips(std::move(tips));
}

void ListView::applyCurrentSelection() {
    // Only single-selection views apply CurrentSelection.
    if (!props_.singleSelection || !view_ || !view_->selectionModel())
        return;
    // Pending model updates are flushed before the row count and the indexes are read.
    model_->flushUpdates();
    QItemSelectionModel& selection = *view_->selectionModel();
    int32_t row = props_.currentSelection;
    if (row >= 0) {
        // A row past the end selects nothing and leaves the selection as it was.
        if (row < model_->rowTotal())
            selection.setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    // A negative CurrentSelection clears the selection: the lowest selected row is deselected, and
    // the current index too when it sits on that row.
    int32_t selected = selectedRow();
    if (selected < 0)
        return;
    selection.select(model_->index(selected, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (selection.currentIndex().row() == selected)
        selection.clearCurrentIndex();
}

} // namespace units
