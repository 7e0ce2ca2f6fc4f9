#include "units/ListView.h"

#include "runtime/Gates.h"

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
    if (text.size() <= limit)
        return text;
    size_t end = 0;
    while (end < text.size()) {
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
    if (info.parent)
        frame->setVisible((info.style & rt::style::kVisible) != 0);

    std::unique_ptr<ListView> unit(new ListView(info, frame, std::move(loaded).value()));
    unit->buildView();
    unit->fillInitialRows();
    unit->applyCurrentSelection();
    return unit;
}

ListView::ListView(const rt::UnitCreateInfo& info, QWidget* frame, ListViewProperties properties)
    : UnitObject(info, frame), props_(std::move(properties)), model_(std::make_unique<ListViewModel>()) {
    model_->setVisibilityListener([this](int32_t first, int32_t last) { applyHiddenRows(first, last); });
}

ListView::~ListView() {
    // The views refer to the model: they go first, and raise no events on the way.
    releaseView();
    setWidget(nullptr);
}

QTableView* ListView::reportView() const {
    return qobject_cast<QTableView*>(view_.data());
}

int32_t ListView::headerItemCount() const {
    return model_->hasHeader() ? static_cast<int32_t>(model_->columns().size()) : 0;
}

std::string ListView::columnTitle(int32_t column) const {
    const auto& columns = model_->columns();
    if (!model_->hasHeader() || column < 0 || static_cast<size_t>(column) >= columns.size())
        return {};
    return std::string(FitGbk(columns[static_cast<size_t>(column)].title, kTitleBufferSize - 1));
}

int32_t ListView::selectedRow() const {
    if (!view_ || !view_->selectionModel())
        return -1;
    int32_t first = -1;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

// --- Properties ------------------------------------------------------------------------

void ListView::setProperty(ListViewProperty property, const rt::PropertyValue& value) {
    using P = ListViewProperty;
    auto word = static_cast<int32_t>(static_cast<uint32_t>(value.word));
    bool flag = word != 0;
    ListViewProperties& p = props_;
    switch (property) {
    case P::Border:
        p.border = word;
        break;
    case P::TextColor:
        p.textColor = static_cast<uint32_t>(word);
        break;
    case P::TextBackColor:
        p.textBackColor = static_cast<uint32_t>(word);
        break;
    case P::BackColor:
        p.backColor = static_cast<uint32_t>(word);
        break;
    case P::Font:
        p.font = value.bytes;
        break;
    case P::ViewType:
        p.viewType = word;
        break;
    case P::IconAlignment:
        p.iconAlignment = word;
        break;
    case P::AutoArrange:
        p.autoArrange = flag;
        break;
    case P::WrapLabels:
        p.wrapLabels = flag;
        break;
    case P::Columns:
        p.columns = value.bytes;
        break;
    case P::HideHeader:
        p.hideHeader = flag;
        break;
    case P::HeaderImages:
        p.headerImages = value.bytes;
        break;
    case P::HeaderClickable:
        p.headerClickable = flag;
        break;
    case P::FullRowSelect:
        p.fullRowSelect = flag;
        break;
    case P::GridLines:
        p.gridLines = flag;
        break;
    case P::HeaderDragDrop:
        p.headerDragDrop = flag;
        break;
    case P::Images:
        p.images = value.bytes;
        break;
    case P::StateImages:
        p.stateImages = value.bytes;
        break;
    case P::HotTracking:
        p.hotTracking = flag;
        break;
    case P::HandCursor:
        p.handCursor = flag;
        break;
    case P::UnderlineCold:
        p.underlineCold = flag;
        break;
    case P::UnderlineHot:
        p.underlineHot = flag;
        break;
    case P::EditLabels:
        p.editLabels = flag;
        break;
    case P::SortOrder:
        p.sortOrder = word;
        break;
    case P::CheckBoxes:
        p.checkBoxes = flag;
        break;
    case P::FlatScrollBars:
        p.flatScrollBars = flag;
        break;
    case P::SingleSelection:
        p.singleSelection = flag;
        break;
    case P::CurrentSelection:
        p.currentSelection = word;
        break;
    case P::ShowSelectionAlways:
        p.showSelectionAlways = flag;
        break;
    case P::InitialRows:
        p.initialRows = value.bytes;
        break;
    case P::EditedText:
        break; // read-only
    }
    p.clamp();
}

int32_t ListView::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    using P = ListViewProperty;
    int32_t index = typeProperty + kListViewFirstOwnProperty;
    if (index < kListViewFirstOwnProperty || index >= kListViewPropertyCount)
        return 0;
    auto property = static_cast<P>(index);
    setProperty(property, value);
    if (ListViewChangeNeedsRecreation(property, props_)) {
        buildView();
        applyCurrentSelection();
        return 0;
    }
    switch (property) {
    case P::Border:
        applyBorder();
        break;
    case P::TextColor:
    case P::TextBackColor:
    case P::BackColor:
        applyColours();
        break;
    case P::Font:
        applyFont();
        break;
    case P::WrapLabels:
        applyLabelWrap();
        break;
    case P::HideHeader:
        applyHeaderStyle();
        break;
    case P::HeaderImages:
    case P::Images:
    case P::StateImages:
        applyImages();
        break;
    case P::InitialRows:
        fillInitialRows();
        break;
    case P::CurrentSelection:
        applyCurrentSelection();
        break;
    default:
        break; // stored; takes effect with the styles that use it
    }
    return 0;
}

rt::PropertyValue ListView::property(int32_t typeProperty) const {
    using P = ListViewProperty;
    const ListViewProperties& p = props_;
    auto word = [](int64_t v) { return rt::PropertyValue{static_cast<uint32_t>(static_cast<int32_t>(v)), {}}; };
    auto bytes = [](const std::string& b) { return rt::PropertyValue{0, b}; };
    switch (static_cast<P>(typeProperty + kListViewFirstOwnProperty)) {
    case P::Border:
        return word(p.border);
    case P::TextColor:
        return word(controlTextColour_);
    case P::TextBackColor:
        return word(controlTextBackColour_);
    case P::BackColor:
        return word(controlBackColour_);
    case P::Font:
        return bytes(p.font);
    case P::ViewType:
        return word(p.viewType);
    case P::IconAlignment:
        return word(p.iconAlignment);
    case P::AutoArrange:
        return word(p.autoArrange);
    case P::WrapLabels:
        return word(p.wrapLabels);
    case P::Columns:
        return bytes(p.columns);
    case P::HideHeader:
        return word(p.hideHeader);
    case P::HeaderImages:
        return bytes(p.headerImages);
    case P::HeaderClickable:
        return word(p.headerClickable);
    case P::FullRowSelect:
        return word(p.fullRowSelect);
    case P::GridLines:
        return word(p.gridLines);
    case P::HeaderDragDrop:
        return word(p.headerDragDrop);
    case P::Images:
        return bytes(p.images);
    case P::StateImages:
        return bytes(p.stateImages);
    case P::HotTracking:
        return word(p.hotTracking);
    case P::HandCursor:
        return word(p.handCursor);
    case P::UnderlineCold:
        return word(p.underlineCold);
    case P::UnderlineHot:
        return word(p.underlineHot);
    case P::EditLabels:
        return word(p.editLabels);
    case P::SortOrder:
        return word(p.sortOrder);
    case P::CheckBoxes:
        return word(p.checkBoxes);
    case P::FlatScrollBars:
        return word(p.flatScrollBars);
    case P::SingleSelection:
        return word(p.singleSelection);
    case P::CurrentSelection:
        return word(selectedRow());
    case P::ShowSelectionAlways:
        return word(p.showSelectionAlways);
    case P::InitialRows:
        return bytes(p.initialRows);
    case P::EditedText:
        return bytes(editedText_);
    }
    return {};
}

// --- Rows from the template ------------------------------------------------------------

void ListView::fillInitialRows() {
    ListViewModel& m = *model_;
    m.removeAllRows();
    auto valid = [](const std::optional<ListImageList>& list, int32_t index) { return list && list->contains(index); };
    std::vector<std::string> tips;
    int32_t next = 0;
    for (InitialRow& record : ParseInitialRows(props_.initialRows)) {
        int32_t image = valid(m.rowImages(), record.image) ? record.image : -1;
        int32_t state = valid(m.stateImages(), record.stateImage) ? record.stateImage + 1 : 0;
        int32_t indent = props_.isReport() ? std::max(record.indent, 0) : 0;
        int32_t row = m.insertRow(next++, record.text, image, state, indent, record.data);
        for (size_t c = 0; c < record.cells.size(); ++c) {
            auto column = static_cast<int32_t>(c + 1);
            m.setCellText(row, column, record.cells[c].text);
            m.setCellImage(row, column, valid(m.rowImages(), record.cells[c].image) ? record.cells[c].image : -1);
        }
        tips.push_back(std::move(record.tip));
    }
    m.setTips(std::move(tips));
}

void ListView::applyCurrentSelection() {
    if (!props_.singleSelection || !view_ || !view_->selectionModel())
        return;
    model_->flushUpdates();
    QItemSelectionModel& selection = *view_->selectionModel();
    int32_t row = props_.currentSelection;
    if (row >= 0) {
        if (row < model_->rowTotal())
            selection.setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    int32_t selected = selectedRow();
    if (selected < 0)
        return;
    selection.select(model_->index(selected, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (selection.currentIndex().row() == selected)
        selection.clearCurrentIndex();
}

} // namespace units
