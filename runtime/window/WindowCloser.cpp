// Closing and destroying loaded windows, and re-creating a unit in place.

#include "runtime/EventNumbers.h"
#include "runtime/Gates.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>

namespace rt {

// Runs the close-request events and then destroys the window unless a handler refused; a window
// that is not loaded or is already being destroyed is ignored.
void RequestWindowClose(uint32_t windowId) {
    auto& system = QtWindowSystem::Get();
    LoadedWindow* live = system.windows().loaded(windowId);
    if (!live || live->destroying)
        return;
    // The first record is the window's own record, and its id is the unit id the window events are
    // raised under.
    const uint32_t self = live->records().front().id;
    // A handler that answers 0 keeps the window open; the first such answer ends the request.
    for (int32_t event : {window_event::kCloseRequest, window_event::kWillClose}) {
        auto answer = system.events().Raise(windowId, self, event);
        // A handler may have destroyed or replaced the window while it ran, so the pointer taken
        // above is checked against the list again before it is used.
        if (system.windows().loaded(windowId) != live || live->destroying)
            return;
        // An empty answer (no handler) counts as agreement, and while reload is set even a 0
        // answer does not stop the close.
        if (answer && *answer == 0 && !live->reload)
            return;
    }
    DestroyWindow(windowId);
}

void DestroyWindow(uint32_t windowId) {
    auto& system = QtWindowSystem::Get();
    WindowEntry* entry = system.windows().find(windowId);
    LoadedWindow* live = entry ? entry->live.get() : nullptr;
    if (!live || live->destroying)
        return;
    // Set before the destroy event is raised, so RequestWindowClose or DestroyWindow called again
    // from that handler returns at once instead of recursing.
    live->destroying = true;
    // Event 2 comes from the destroy notification, while units and menu are still there.
    system.events().Raise(windowId, live->records().front().id, window_event::kDestroyed);

    // Windows this one disabled as a modal window are re-enabled; QPointer skips any widget
    // already deleted.
    for (QPointer<QWidget>& disabled : live->disabledByModal)
        if (disabled)
            disabled->setEnabled(true);
    live->disabledByModal.clear();
    // A modal LoadWindow is blocked in this loop, and quitting it lets that call return.
    if (live->modalLoop)
        live->modalLoop->quit();
    // A dialog or message box shown over the window ends with it, answered "cancel": its
    // caller returns to a window that is gone, never to a dialog over nothing.
    if (QWidget* top = live->topLevel())
        for (QDialog* dialog : top->findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();

    // The live window leaves its entry here, so loaded() returns null from now on while the
    // widgets still exist.
    std::unique_ptr<LoadedWindow> released = std::move(entry->live);
    if (QWidget* top = released->topLevel()) {
        // Idle callbacks keyed by the top-level widget's handle are removed before the widget is
        // hidden and handed to Bury.
        system.loop().RemoveIdleCallbacks(system.handles().HandleOf(top));
        top->hide();
    }
    system.Bury(std::move(released));
    // The released notice goes out only after the entry is empty.
    RuntimeNotify(notify::kWindowReleased, windowId, 0);
}

// Rebuilds one unit's widget from its record and swaps it into the same slot, position and
// stacking place.
void RecreateUnit(LoadedWindow& window, size_t recordIndex) {
    auto& system = QtWindowSystem::Get();
    UnitObject* old = window.unitAt(recordIndex);
    UnitRecord* record = window.records()[recordIndex].unit();
    if (!old || !record || !old->widget())
        return;
    const DataTypeDescriptor* descriptor = system.Descriptor(record->dataType);
    // The old unit's current data is saved into the record first, so the new unit starts with what
    // the old one held rather than the template's values.
    if (auto allData = FindOperation<op::GetAllData>(descriptor, op::kGetAllData))
        record->typeData = allData(*old);

    // Events stay suspended across the swap and are resumed at the end whether or not creation
    // succeeded; on failure the old unit stays as it was.
    RuntimeNotify(notify::kSuspendEvents, 0, 0);
    QWidget* oldWidget = old->widget();
    QRect geometry = oldWidget->geometry();
    // Focus counts as held if the old widget or any of its descendants has it, so it can pass to
    // the new widget.
    bool hadFocus = oldWidget->hasFocus() || oldWidget->isAncestorOf(QApplication::focusWidget());
    UnitCreateInfo info;
    info.typeData = record->typeData;
    info.style = CreationStyle(*record, descriptor, false, false);
    info.parent = oldWidget->parentWidget();
    info.controlId = old->controlId();
    info.left = geometry.left();
    info.top = geometry.top();
    info.width = geometry.width();
    info.height = geometry.height();
    info.windowId = old->windowId();
    info.unitId = old->unitId();
    std::unique_ptr<UnitObject> fresh = CreateUnit(*record, info);
    if (fresh) {
        if (QWidget* w = fresh->widget()) {
            w->setGeometry(geometry);
            // The new widget takes the old one's stacking place before the old one is hidden.
            w->stackUnder(oldWidget);
            w->setVisible(!oldWidget->isHidden());
        }
        oldWidget->hide();
        // The old unit leaves its slot only after the new one is built and placed, and it goes to
        // Bury rather than being deleted here.
        std::unique_ptr<UnitObject> replaced = window.takeUnit(recordIndex);
        UnitObject& unit = *fresh;
        window.setUnit(recordIndex, std::move(fresh));
        system.Bury(std::move(replaced));
        ApplyMousePointer(*record, unit);
        unit.OnPrivateMessage(PrivateMessage::UnitLoaded);
        if (window.shown)
            unit.OnPrivateMessage(PrivateMessage::UnitShown);
        if (hadFocus && unit.widget())
            unit.widget()->setFocus(Qt::OtherFocusReason);
    }
    RuntimeNotify(notify::kResumeEvents, 0, 0);
}

} // namespace rt
