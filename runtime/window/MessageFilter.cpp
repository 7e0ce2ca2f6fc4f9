/*
 * eventFilter hands only mouse, key and wheel events to FilterInput. FilterInput maps the
 * receiving widget to a live unit and its loaded window, then tries each stage in turn and stops
 * at the first one that consumes the event. Between stages it checks again that the unit and
 * window still exist, because handlers may destroy them. CharacterEvents may send a copy of a key
 * event with new text, and the resending_ flag makes eventFilter let that copy through untouched.
 * Focus events do not pass through the filter; they come from the application's focusChanged
 * signal, connected in the constructor.
 */
#include "MessageFilter.h"

#include "runtime/EventNumbers.h"
#include "runtime/Gbk.h"
#include "runtime/template/ShortcutKeys.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/PlaceholderUnit.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/VirtualKeys.h"
#include "runtime/window/WindowUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

namespace rt {
namespace {

// One wheel notch in Qt's angleDelta units, used to report whole notches. A delta of 240 gives 2
// and -120 gives -1. A partial delta of 60 gives 0 after integer division.
constexpr int kWheelStep = 120;

// Walks up the parent chain. Events for a menu, a menu bar or any widget inside one are left to
// Qt, so the runtime's handlers never see them.
bool InsideMenu(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w))
            return true;
    return false;
}

// Called only for mouse and wheel events, which eventFilter has already limited the types to. Key
// events take the other branch of IsOriginalTarget, so these casts do not see them.
QPointF EventPosition(const QEvent* event) {
    if (event->type() == QEvent::Wheel)
        return static_cast<const QWheelEvent*>(event)->position();
    return static_cast<const QMouseEvent*>(event)->position();
}

// True for the widget an event was first sent to; false for the parents that see it
// while it propagates (a mouse event there has a child under its position, a key
// event is not at the focus widget).
bool IsOriginalTarget(QWidget* receiver, const QEvent* event) {
    // A key event starts at its window's focus widget. When the window has no focus widget, only
    // the window itself counts as the original target.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QWidget* focus = receiver->window()->focusWidget();
        return focus ? focus == receiver : receiver->isWindow();
    }
    default:
        // The position is in the receiver's coordinates. A child under it would have received the
        // event first, so this receiver is only a parent seeing it propagate.
        return receiver->childAt(EventPosition(event).toPoint()) == nullptr;
    }
}

// The widget whose client coordinates the unit's mouse events use.
QWidget* CoordinateWidget(LoadedWindow& window, UnitObject& unit) {
    // Mouse positions for the window unit itself are measured from its client area, not from its
    // outer widget.
    return &unit == window.window() ? window.clientArea() : unit.widget();
}

} // namespace

// Installing the filter on qApp lets it see every event sent to any object. Focus changes are not
// filtered as events; they come from this signal connection.
MessageFilter::MessageFilter(QtWindowSystem& system) : system_(system) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

// qApp is null once the application object is gone, so there is nothing left to remove the filter
// from.
MessageFilter::~MessageFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool MessageFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // The flag lets the replacement key event sent by CharacterEvents reach its widget without
    // raising events a second time. Non-widget receivers are ignored.
    if (resending_ || !watched->isWidgetType())
        return false;
    return FilterInput(static_cast<QWidget*>(watched), event);
}

bool MessageFilter::RaisesEvents(UnitObject* unit) {
    // A placeholder stands for a unit whose type is not there: it has no events.
    return unit && system_.IsLive(unit) && !dynamic_cast<PlaceholderUnit*>(unit);
}

// Returning true consumes the event so Qt never delivers it. Returning false lets normal delivery
// continue.
bool MessageFilter::FilterInput(QWidget* receiver, QEvent* event) {
    if (InsideMenu(receiver))
        return false;
    UnitObject* unit = UnitObject::FromWidget(receiver);
    if (!RaisesEvents(unit))
        return false;
    LoadedWindow* window = system_.windows().loaded(unit->windowId());
    if (!window || window->destroying || !window->window() || !IsOriginalTarget(receiver, event))
        return false;
    // A dialog, message box or popup owned by the window is a top-level window of its
    // own: what happens in it belongs to it, not to the unit it was opened from.
    if (receiver->window() != window->topLevel())
        return false;

    // Handlers run below may destroy the window: after each step, a unit that is no
    // longer live ends the filtering with the event consumed.
    auto gone = [&] { return !system_.IsLive(unit) || window->destroying; };
    // Accelerators run before any unit sees the key, so a menu shortcut takes precedence over a
    // unit's own handling.
    if (event->type() == QEvent::KeyPress && Accelerators(*window, *static_cast<QKeyEvent*>(event)))
        return true;
    // Filtering ends, with the event consumed, when a unit claims the event or the window began
    // destroying itself during the offers.
    if (OfferToUnits(*window, receiver, event) || gone())
        return true;
    // A left press can start a system move of the top-level window when the window is dragged by
    // its client area. It does so if the press is on the window unit itself or on a unit whose
    // type carries kDragsWindow. The press is consumed even when no native window handle exists.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        window->window()->data().dragByClientArea) {
        bool drags = unit == window->window();
        if (!drags) {
            // Index 0 is the window's own record, which was handled above, so only a positive
            // index names a unit record to check.
            int32_t index = window->recordIndex(unit->unitId());
            const UnitRecord* record = index > 0 ? window->records()[static_cast<size_t>(index)].unit() : nullptr;
            const DataTypeDescriptor* d = record ? system_.Descriptor(record->dataType) : nullptr;
            drags = d && (d->flags & typeflag::kDragsWindow);
        }
        if (drags) {
            if (QWindow* handle = window->topLevel()->windowHandle())
                handle->startSystemMove();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && WindowKeys(*window, *static_cast<QKeyEvent*>(event)))
        return true;
    if (gone())
        return true;
    // Common events are raised last. Apart from a key-down or key-up consumed by its handler, they
    // let the widget still receive its input.
    return CommonEvents(*unit, receiver, event);
}

// Alt combinations are never matched here. Only the Control and Shift bits are compared, so Ctrl+S
// matches an accelerator flagged Control alone but not one flagged Control plus Shift. The first
// match wins.
bool MessageFilter::Accelerators(LoadedWindow& window, QKeyEvent& key) {
    if (window.menuAccelerators.empty() || (key.modifiers() & Qt::AltModifier))
        return false;
    int32_t virtualKey = VirtualKeyOf(key);
    uint8_t modifiers = 0;
    if (key.modifiers() & Qt::ControlModifier)
        modifiers |= kAccelControl;
    if (key.modifiers() & Qt::ShiftModifier)
        modifiers |= kAccelShift;
    for (const Accelerator& a : window.menuAccelerators) {
        if (a.virtualKey != virtualKey || (a.flags & (kAccelControl | kAccelShift)) != modifiers)
            continue;
        // A negative record skips the disabled check, and the command is still sent.
        int32_t record = MenuCommandRecord(window.records(), a.commandId);
        // A disabled item's shortcut does nothing, as its menu entry does.
        if (record >= 0 && window.records()[static_cast<size_t>(record)].menuItem()->disabled())
            return true;
        SendMenuCommand(window.windowId(), a.commandId);
        return true;
    }
    return false;
}

// The loop starts at 1 to skip the window's own record, and offers the event in record order. The
// receiver may be any widget of the window, not the offered unit's own. The first unit that claims
// the event stops the loop.
bool MessageFilter::OfferToUnits(LoadedWindow& window, QObject* receiver, QEvent* event) {
    for (size_t i = 1; i < window.records().size(); ++i) {
        UnitObject* unit = window.unitAt(i);
        const UnitRecord* record = window.records()[i].unit();
        if (!unit || !record)
            continue;
        const DataTypeDescriptor* d = system_.Descriptor(record->dataType);
        if (!d || !(d->flags & typeflag::kOffersMessages))
            continue;
        if (auto offer = FindOperation<op::OfferMessage>(d, op::kOfferMessage); offer && offer(*unit, receiver, event))
            return true;
        if (window.destroying)
            return true;
    }
    return false;
}

// Mouse positions and key codes are packed into the argument lists of the common events.
bool MessageFilter::CommonEvents(UnitObject& unit, QWidget* receiver, QEvent* event) {
    EventDispatcher& events = system_.events();
    const uint32_t w = unit.windowId();
    const uint32_t u = unit.unitId();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int32_t index = 0;
        bool left = mouse->button() == Qt::LeftButton;
        bool right = mouse->button() == Qt::RightButton;
        if (event->type() == QEvent::MouseButtonPress)
            index = left ? common_event::kLeftDown : right ? common_event::kRightDown : 0;
        else if (event->type() == QEvent::MouseButtonRelease)
            index = left ? common_event::kLeftUp : right ? common_event::kRightUp : 0;
        else if (event->type() == QEvent::MouseButtonDblClick)
            index = left ? common_event::kLeftDoubleClick : 0;
        else
            index = common_event::kMouseMove;
        // Middle and other buttons, and right double-clicks, map to 0 and raise nothing.
        if (index == 0)
            return false;
        LoadedWindow* window = system_.windows().loaded(w);
        QWidget* client = window ? CoordinateWidget(*window, unit) : nullptr;
        // The position goes through global coordinates into the coordinate widget. For example, a
        // click at (5,5) in a child placed at (100,40) in the client area reports (105,45).
        QPoint p = client ? client->mapFromGlobal(receiver->mapToGlobal(mouse->position().toPoint()))
                          : mouse->position().toPoint();
        // Each coordinate is cut to 16 bits, so an x of -1 reaches the handler as 65535. Mouse
        // events are never consumed here.
        events.Raise(w, u, index, {p.x() & 0xFFFF, p.y() & 0xFFFF, KeyState(mouse->modifiers())});
        return false;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        events.Raise(w, u, common_event::kWheel, {wheel->angleDelta().y() / kWheelStep, KeyState(wheel->modifiers())});
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A handler result of exactly 0 consumes the key. Having no result, or a non-zero result,
        // lets the key go on to the character events.
        auto result = events.Raise(w, u, common_event::kKeyDown, {EventKeyCode(VirtualKeyOf(*key)), KeyStateOf(*key)});
        if (result && *result == 0)
            return true;
        // The key-down handler may have destroyed the unit. In that case the event is consumed
        // without raising character events.
        if (!system_.IsLive(&unit))
            return true;
        return CharacterEvents(unit, receiver, *key);
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        auto result = events.Raise(w, u, common_event::kKeyUp, {EventKeyCode(VirtualKeyOf(*key)), KeyStateOf(*key)});
        // A key release is consumed only when its handler answers 0.
        return result && *result == 0;
    }
    default:
        return false;
    }
}

// The typed text is converted to GBK, and each byte raises its own character event, so a two-byte
// character raises two events. A handler may answer another byte, whose low 8 bits replace the
// typed one. An answer of 0 consumes the whole key.
bool MessageFilter::CharacterEvents(UnitObject& unit, QWidget* receiver, QKeyEvent& key) {
    if (key.text().isEmpty())
        return false;
    std::string gbk = Utf8ToGbk(key.text().toStdString());
    std::string replaced;
    for (char c : gbk) {
        auto result =
            system_.events().Raise(unit.windowId(), unit.unitId(), common_event::kCharacter, {static_cast<uint8_t>(c)});
        if (result && *result == 0)
            return true;
        if (!system_.IsLive(&unit))
            return true;
        replaced += result ? static_cast<char>(*result & 0xFF) : c;
    }
    // When no handler changed a byte, the original event is delivered unmodified.
    if (replaced == gbk)
        return false;
    // The handler's character replaces the typed one: deliver a copy with the new text.
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), QString::fromStdString(GbkToUtf8(replaced)),
                   key.isAutoRepeat(), static_cast<ushort>(key.count()));
    // sendEvent delivers synchronously, so the flag covers exactly the copy's pass through
    // eventFilter. The original event is consumed.
    resending_ = true;
    QCoreApplication::sendEvent(receiver, &copy);
    resending_ = false;
    return true;
}

// Moving focus between widgets of the same unit, or between two widgets that belong to no unit,
// raises nothing.
void MessageFilter::FocusChanged(QWidget* old, QWidget* now) {
    UnitObject* lost = old ? UnitObject::FromWidget(old) : nullptr;
    UnitObject* gained = now ? UnitObject::FromWidget(now) : nullptr;
    if (lost == gained)
        return;
    // The focus-lost handler may destroy the newly focused widget. QPointer then clears itself,
    // and the focus-gained event is skipped.
    QPointer<QWidget> guard(now);
    if (RaisesEvents(lost))
        system_.events().Raise(lost->windowId(), lost->unitId(), common_event::kFocusLost);
    if (guard && RaisesEvents(gained))
        system_.events().Raise(gained->windowId(), gained->unitId(), common_event::kFocusGained);
}

} // namespace rt
