/*
 * Paints list view cells and runs in-place label editing of the first column. paint draws from a
 * copy of the option: it clears the selection on later report columns, adds hot-tracking
 * underlines and moves indented first cells right. createEditor raises LabelEditStarting and notes
 * the row. setModelData marks the edit committed and raises LabelEditEnded with the new text held
 * in EditedText. The closeEditor handler treats any close without a commit as a cancel and raises
 * LabelEditEnded with the unchanged text, unless silence was called first. stateIconRect rebuilds
 * the view's style option to find where a row's check box or state image lies.
 */
#include "units/ListViewDelegate.h"

#include "runtime/Gbk.h"
#include "units/ListView.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

namespace units {
namespace {

// Indents count in row images; without a row image list, in small-icon widths.
constexpr int kIndentUnitWithoutImages = 16;

} // namespace

// Parented to the view, so it is deleted with it. On a commit closeEditor arrives after
// setModelData, so committed_ tells a commit from a cancel; both flags are then reset for the next
// edit.
ListViewDelegate::ListViewDelegate(ListView& unit, QAbstractItemView& view)
    : QStyledItemDelegate(&view), unit_(unit), view_(view) {
    // A closed editor whose text was not committed is a cancelled edit.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this] {
        if (!committed_)
            editCancelled();
        committed_ = false;
        editingRow_ = -1;
    });
}

// Rebuilds the option the view paints this cell with, so the style's sub-element rectangles match
// what is on screen. Icon mode places the image above the centred text.
QStyleOptionViewItem ListViewDelegate::itemOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(view_.viewport());
    option.widget = &view_;
    option.font = view_.font();
    option.rect = view_.visualRect(index);
    int small = view_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view_);
    option.decorationSize = view_.iconSize().isValid() ? view_.iconSize() : QSize(small, small);
    auto* list = qobject_cast<QListView*>(&view_);
    if (list && list->viewMode() == QListView::IconMode) {
        option.decorationPosition = QStyleOptionViewItem::Top;
        option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    initStyleOption(&option, index);
    return option;
}

QRect ListViewDelegate::stateIconRect(const QModelIndex& index) const {
    if (!index.isValid() || index.column() != 0)
        return {};
    const ListRow* row = unit_.model().row(index.row());
    const auto& states = unit_.model().stateImages();
    QStyleOptionViewItem option = itemOption(index);
    // With check boxes the style's check indicator rectangle is the state icon.
    if (unit_.properties().checkBoxes)
        return view_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view_);
    // State image numbers count from 1, and 0 means none: stateImage 2 uses list entry 1.
    if (!row || !states || !states->contains(row->stateImage - 1))
        return {};
    QRect decoration = view_.style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, &view_);
    // The state image takes the left part of the decoration area, as wide as one state image.
    return QRect(decoration.topLeft(), QSize(states->imageSize.width(), decoration.height()));
}

void ListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ListViewProperties& p = unit_.properties();
    QStyleOptionViewItem o(option);
    // Without full-row select, only the first report column shows the selection.
    if (p.isReport() && !p.fullRowSelect && index.column() > 0)
        o.state &= ~QStyle::State_Selected;
    if (p.hotTracking)
        o.font.setUnderline(index.row() == hotRow_ ? p.underlineHot : p.underlineCold);
    if (p.isReport() && index.column() == 0) {
        const ListRow* row = unit_.model().row(index.row());
        const auto& images = unit_.model().rowImages();
        // For example, indent 2 with 16-pixel row images moves the cell's left edge 32 pixels
        // right.
        int unit = images ? images->imageSize.width() : kIndentUnitWithoutImages;
        if (row && row->indent > 0)
            o.rect.setLeft(o.rect.left() + row->indent * unit);
    }
    QStyledItemDelegate::paint(painter, o, index);
}

QWidget* ListViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Only the first column is edited.
    if (index.column() != 0 || index.row() < 0)
        return nullptr;
    auto answer = unit_.raise(ListViewEvent::LabelEditStarting, {index.row()});
    // An answer of 0 gives no editor and so cancels the edit; no answer at all lets the edit go
    // ahead.
    if (answer && *answer == 0)
        return nullptr;
    editingRow_ = index.row();
    committed_ = false;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ListViewDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || index.row() < 0)
        return;
    // Set before raising, so the closeEditor that follows does not count this edit as cancelled.
    committed_ = true;
    std::string text = rt::Utf8ToGbk(line->text().toStdString());
    unit_.setEditedText(text);
    auto answer = unit_.raise(ListViewEvent::LabelEditEnded, {index.row()});
    // An answer of 0 keeps the old text; no answer, or any other value, stores the new text.
    if (!answer || *answer != 0)
        unit_.model().setCellText(index.row(), 0, text);
    unit_.setEditedText({});
}

void ListViewDelegate::editCancelled() {
    if (editingRow_ < 0 || silenced_)
        return;
    // The handler sees the row's unchanged label in EditedText.
    unit_.setEditedText(std::string(unit_.model().cellText(editingRow_, 0)));
    unit_.raise(ListViewEvent::LabelEditEnded, {editingRow_});
    unit_.setEditedText({});
}

} // namespace units
