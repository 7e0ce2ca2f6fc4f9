/*
 * Builds the never-shown tool window and serves its private events. A wake event posted from any
 * thread by WakeForCalls makes the main thread serve queued calls, at once or after the given
 * delay. A forwarded shutdown ends the program with the exit code it carries.
 */
#include "HiddenOwner.h"

#include "runtime/Gates.h"
#include "runtime/MainThreadCalls.h"

#include <QCoreApplication>
#include <QTimer>

namespace rt {

HiddenOwner::HiddenOwner() : QWidget(nullptr, Qt::Tool) {
    setObjectName("_QX_HideOwner");
    setWindowTitle(QString());
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_DontShowOnScreen);
}

QEvent::Type HiddenOwner::WakeType() {
    // Registered once, on the first call; every later call returns the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

class WakeEvent : public QEvent {
public:
    WakeEvent(QEvent::Type type, int delay) : QEvent(type), delayMs(delay) {}
    const int delayMs;
};

} // namespace

void HiddenOwner::WakeForCalls(int delayMs) { QCoreApplication::postEvent(this, new WakeEvent(WakeType(), delayMs)); }

bool HiddenOwner::event(QEvent* event) {
    if (event->type() == WakeType()) {
        int delayMs = static_cast<WakeEvent*>(event)->delayMs;
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [] { MainCalls().ServeAfterWake(true); });
        else
            MainCalls().ServeAfterWake();
        return true;
    }
    if (event->type() == EventType(PrivateMessage::ForwardedShutdown)) {
        // The exit code comes from the event's wParam, narrowed to 32 bits.
        ExitProgram(static_cast<int32_t>(static_cast<PrivateEvent*>(event)->wParam()));
    }
    return QWidget::event(event);
}

} // namespace rt
