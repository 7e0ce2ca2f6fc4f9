/*
 * Run pumps Qt's event loop, blocking until events arrive, and collects garbage before each batch
 * until PostQuit sets quit_ and wakes the dispatcher. ProcessPending handles waiting events
 * without blocking. Idle callbacks are kept per window handle and run through RunIdle.
 */
#include "MessageLoop.h"

#include "runtime/RuntimeApp.h"
#include "runtime/window/QtWindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

namespace rt {

void MessageLoop::Run() {
    if (!system_.windows().anyLoaded())
        return;
    while (!quit_) {
        system_.CollectGarbage();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // The quit message is taken out of the queue.
    quit_ = false;
    system_.CollectGarbage();
}

void MessageLoop::ProcessPending() {
    if (quit_)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MessageLoop::PostQuit() {
    quit_ = true;
    // wakeUp releases a processEvents call blocked waiting for events, so Run checks quit_ without
    // delay.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

bool MessageLoop::AddIdleCallback(int32_t windowHandle, IdleRoutine routine, intptr_t parameter) {
    for (const IdleCallback& c : idle_)
        if (c.windowHandle == windowHandle && c.routine == routine && c.parameter == parameter)
            return false;
    idle_.push_back({windowHandle, routine, parameter});
    return true;
}

void MessageLoop::RemoveIdleCallbacks(int32_t windowHandle) {
    std::erase_if(idle_, [&](const IdleCallback& c) { return c.windowHandle == windowHandle; });
}

// inIdle_ keeps a callback that runs a nested loop from starting the idle callbacks again.
// Callbacks whose handle no longer resolves to a widget are dropped first.
void MessageLoop::RunIdle() {
    if (inIdle_ || idle_.empty() || RuntimeApp::Instance().exiting)
        return;
    inIdle_ = true;
    std::erase_if(idle_, [&](const IdleCallback& c) { return system_.handles().WidgetOf(c.windowHandle) == nullptr; });
    // A callback may register or remove callbacks: run a snapshot.
    std::vector<IdleCallback> snapshot = idle_;
    for (const IdleCallback& c : snapshot)
        if (system_.handles().WidgetOf(c.windowHandle))
            c.routine(c.parameter);
    inIdle_ = false;
}

} // namespace rt
