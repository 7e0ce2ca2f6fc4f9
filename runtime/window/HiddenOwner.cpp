#include "HiddenOwner.h"

#include "runtime/Gates.h"
#include "runtime/MainThreadCalls.h"

#include <QCoreApplication>

namespace rt {

HiddenOwner::HiddenOwner() : QWidget(nullptr, Qt::Tool) {
    setObjectName("_QX_HideOwner");
    setWindowTitle(QString());
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_DontShowOnScreen);
}

QEvent::Type HiddenOwner::WakeType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void HiddenOwner::WakeForCalls() {
    QCoreApplication::postEvent(this, new QEvent(WakeType()));
}

bool HiddenOwner::event(QEvent* event) {
    if (event->type() == WakeType()) {
        MainCalls().ServeAfterWake();
        return true;
    }
    if (event->type() == EventType(PrivateMessage::ForwardedShutdown)) {
        ExitProgram(static_cast<int32_t>(static_cast<PrivateEvent*>(event)->wParam()));
    }
    return QWidget::event(event);
}

} // namespace rt
