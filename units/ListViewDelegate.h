#pragma once

// Paints and edits the list view's cells: selection only in the first
// column unless rows are selected whole, hot-tracking underlines, row indents,
// and in-place label editing of the first column with its two events.

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace units {

class ListView;

class ListViewDelegate final : public QStyledItemDelegate {
public:
    ListViewDelegate(ListView& unit, QAbstractItemView& view);

    // Where a row's state icon (check box or state image) lies in the view; empty when it has none.
    QRect stateIconRect(const QModelIndex& index) const;

    // From now on the delegate raises no events (its view is being torn down).
    void silence() { silenced_ = true; }

    int hotRow() const { return hotRow_; }
    void setHotRow(int row) { hotRow_ = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Raises LabelEditStarting; a false answer gives no editor, which cancels the edit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Raises LabelEditEnded with the new text in EditedText; a false answer keeps the old text.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void editCancelled();
    QStyleOptionViewItem itemOption(const QModelIndex& index) const;

    ListView& unit_;
    QAbstractItemView& view_;
    int hotRow_ = -1;
    mutable int editingRow_ = -1;
    mutable bool committed_ = false;
    bool silenced_ = false;
};

} // namespace units
