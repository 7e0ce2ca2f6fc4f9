#pragma once

// Turns what the user does to the list view's Qt view into the unit's events:
// clicks (4, 5) and check-box changes (8). A click on a row's state icon, or a
// space typed on a list with check boxes, posts the unit a private message
// (WM_USER + 1) with the row; the event is raised when that message arrives, so it
// reports the state after the view has toggled it.
//
// The focus events (-7, -8) are the window layer's: it raises them for every unit
// whose widget tree gains or loses the focus, the list's view included, so the
// unit does not raise them a second time.

#include <QEvent>
#include <QObject>

class QAbstractItemView;

namespace units {

class ListView;
class ListViewDelegate;

// The private message that carries a row whose check state is to be reported.
constexpr QEvent::Type kCheckStateMessage = static_cast<QEvent::Type>(0x0400 + 1);

class ListViewInput final : public QObject {
public:
    ListViewInput(ListView& unit, QAbstractItemView& view, ListViewDelegate& delegate);

    // A right-button press on a row selects it, as in every list view. It runs when the
    // window's filter offers the press, before the press's own event is raised: a popup
    // menu opened from that event acts on the row that was clicked.
    void selectBeforeRightPress(QObject* target, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void onViewportMouse(QEvent* event);
    bool onKey(QEvent* event);
    void postCheckState(int row);

    ListView& unit_;
    QAbstractItemView& view_;
    ListViewDelegate& delegate_;
};

} // namespace units
