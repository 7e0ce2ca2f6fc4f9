#pragma once

// The runtime's message filter: one application-wide event filter that sees every
// event before it is delivered. For an input event on a live unit's widget it
//   1. runs the window's accelerators (menu shortcut keys),
//   2. offers it to the window's units whose type carries flag 0x20 (operation 11),
//   3. turns a left press into a window drag when the window is dragged by its client area,
//   4. applies the window's keys: Tab/Shift+Tab, Enter and the default button, Esc,
//      arrows among option buttons, F1, Alt+key on "&" captions (unless the focused
//      unit claims the key through operation 8),
//   5. raises the common events -1 to -12 of the unit (mouse, keys, characters, wheel);
//      focus events -7 and -8 follow the application's focus changes.
// Only the widget an event was first sent to raises it; parents that see the same
// event while it propagates do not.

#include <QObject>

#include <cstdint>

class QKeyEvent;
class QWidget;

namespace rt {

class QtWindowSystem;
class LoadedWindow;
class UnitObject;

class MessageFilter : public QObject {
public:
    explicit MessageFilter(QtWindowSystem& system);
    ~MessageFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RaisesEvents(UnitObject* unit);
    bool FilterInput(QWidget* receiver, QEvent* event);
    bool Accelerators(LoadedWindow& window, QKeyEvent& key);
    bool OfferToUnits(LoadedWindow& window, QObject* receiver, QEvent* event);
    bool WindowKeys(LoadedWindow& window, QKeyEvent& key);
    bool CommonEvents(UnitObject& unit, QWidget* receiver, QEvent* event);
    bool CharacterEvents(UnitObject& unit, QWidget* receiver, QKeyEvent& key);
    void FocusChanged(QWidget* old, QWidget* now);

    QtWindowSystem& system_;
    bool resending_ = false; // a replaced character is being delivered
};

} // namespace rt
