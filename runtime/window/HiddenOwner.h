#pragma once

// The hidden owner window "_QX_HideOwner": never shown; owns windows that have no
// taskbar button, and is the main thread's mailbox: a worker's shutdown arrives
// here as the private message 0x83E7 (wParam: the exit code), and queued calls
// from workers are served when their wake-up event arrives.

#include "runtime/window/UnitType.h"

#include <QEvent>
#include <QWidget>

#include <cstdint>

namespace rt {

// A private message with its parameter.
class PrivateEvent : public QEvent {
public:
    PrivateEvent(PrivateMessage message, intptr_t wParam) : QEvent(EventType(message)), wParam_(wParam) {}
    intptr_t wParam() const { return wParam_; }

private:
    intptr_t wParam_;
};

class HiddenOwner : public QWidget {
public:
    HiddenOwner();
    // Posts the wake-up event (any thread); with a delay, the calls are served that much later.
    void WakeForCalls(int delayMs);

protected:
    bool event(QEvent* event) override;

private:
    static QEvent::Type WakeType();
};

} // namespace rt
