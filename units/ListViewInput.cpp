/*
 * Turns mouse and key input on the list's Qt view into the unit's events. It is parented to the
 * view and filters both the view and its viewport. Clicks on the viewport raise Clicked or
 * RightClicked on release. A click on a row's state icon, or a plain space on a list with check
 * boxes, posts a CheckStateMessage to this object. customEvent then reads the row again when the
 * message arrives and raises CheckStateChanged. The owner calls selectBeforeRightPress separately
 * so a right press selects its row before anything else handles it.
 */
#include "units/ListViewInput.h"

#include "units/ListView.h"
#include "units/ListViewDelegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace units {
namespace {

class CheckStateMessage final : public QEvent {
public:
    // The row number only; the state is read from the model when the message is delivered.
    explicit CheckStateMessage(int checkedRow) : QEvent(kCheckStateMessage), row(checkedRow) {}
    const int row;
};

// State image numbers of a check box: 1 unchecked, 2 checked.
constexpr int32_t kChecked = 2;
constexpr int32_t kUnchecked = 1;

} // namespace

ListViewInput::ListViewInput(ListView& unit, QAbstractItemView& view, ListViewDelegate& delegate)
    : QObject(&view), unit_(unit), view_(view), delegate_(delegate) {
    // Mouse events reach the viewport and key events reach the view, so both need the filter.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

bool ListViewInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_.viewport()) {
        onViewportMouse(event);
        // Mouse events are never consumed, so the view still selects and toggles as usual.
        return false;
    }
    if (watched != &view_)
        return false;
    return event->type() == QEvent::KeyPress && onKey(event);
}

void ListViewInput::onViewportMouse(QEvent* event) {
    auto type = event->type();
    // Presses are left to the view; only releases and double clicks are looked at here.
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    bool left = mouse->button() == Qt::LeftButton;
    bool right = mouse->button() == Qt::RightButton;
    if (!left && !right)
        return;
    // The view toggles a check box on the release that follows; the message arrives after it.
    QPoint at = mouse->position().toPoint();
    QModelIndex index = view_.indexAt(at);
    // A double click inside the icon posts a message too. Each message reports the state current
    // at its delivery.
    if (index.isValid() && delegate_.stateIconRect(index.siblingAtColumn(0)).contains(at))
        postCheckState(index.row());
    // A double click raises no click event; only a release does.
    if (type == QEvent::MouseButtonRelease)
        unit_.raise(left ? ListViewEvent::Clicked : ListViewEvent::RightClicked);
}

void ListViewInput::selectBeforeRightPress(QObject* target, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || target != view_.viewport())
        return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QItemSelectionModel* selection = view_.selectionModel();
    if (mouse->button() != Qt::RightButton || !selection)
        return;
    QModelIndex index = view_.indexAt(mouse->position().toPoint());
    if (!index.isValid())
        return;
    // A row already selected keeps the selection it belongs to.
    if (selection->isSelected(index)) {
        // NoUpdate moves the current row without touching the selection, so a multi-row selection
        // survives.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        return;
    }
    // The whole row replaces whatever was selected before.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListViewInput::onKey(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Anything but a plain space, or a list without check boxes, goes on to the view.
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !unit_.properties().checkBoxes)
        return false;
    QModelIndex current = view_.currentIndex();
    // The space is consumed even with no current row or no model row, so the view never toggles it
    // itself.
    if (!current.isValid())
        return true;
    // Toggled here rather than by the view, which would only toggle when the first column is current.
    int row = current.row();
    const ListRow* r = unit_.model().row(row);
    if (!r)
        return true;
    // Checked (2) becomes unchecked (1); any other state image, 0 included, becomes checked.
    unit_.model().setStateImage(row, r->stateImage == kChecked ? kUnchecked : kChecked);
    postCheckState(row);
    return true;
}

void ListViewInput::postCheckState(int row) { QCoreApplication::postEvent(this, new CheckStateMessage(row)); }

void ListViewInput::customEvent(QEvent* event) {
    if (event->type() != kCheckStateMessage)
        return;
    int row = static_cast<CheckStateMessage*>(event)->row;
    const ListRow* r = unit_.model().row(row);
    // The reported value is 1 for checked and 0 for unchecked. A row gone before delivery raises
    // nothing.
    if (r)
        unit_.raise(ListViewEvent::CheckStateChanged, {row, r->stateImage - 1});
}

} // namespace units
