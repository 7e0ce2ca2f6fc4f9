/*
 * Builds a live window from its template. It copies the records and builds the menu bar, the
 * window unit, then each unit from the last record to the first, with event dispatch suspended
 * until placement is done. PlaceUnits parents, stacks and reveals the units. Then come the load
 * events, showing, modal disabling of other windows, the shown messages and the initial focus. A
 * modal load ends in a nested event loop that DestroyWindow quits. CreateUnit and CreationStyle
 * also serve RecreateUnit.
 */
#include "WindowLoader.h"

#include "runtime/EventNumbers.h"
#include "runtime/Gates.h"
#include "runtime/template/TemplateReader.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/MousePointer.h"
#include "runtime/window/PlaceholderUnit.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowUnit.h"

#include <QEventLoop>
#include <QMenuBar>

namespace rt {
namespace {

// Control ids start at 100 and step by 10 in creation order, which runs from the last record down.
// With records 1 to 3, record 3 gets 100, record 2 gets 110 and record 1 gets 120.
constexpr int32_t kFirstControlId = 100;
constexpr int32_t kControlIdStep = 10;

// Window events raised after loading, in this order.
constexpr int32_t kLoadedEvents[] = {window_event::kLoaded, 3, 4};

// Resumes event dispatch when a load ends, however it ends.
struct LoadSuspension {
    // The active flag makes resume() run once, so the explicit resume at step 11 and the
    // destructor never send two resumes.
    LoadSuspension() { RuntimeNotify(notify::kSuspendEvents, 0, 0); }
    ~LoadSuspension() { resume(); }
    void resume() {
        if (active) {
            active = false;
            RuntimeNotify(notify::kResumeEvents, 0, 0);
        }
    }
    bool active = true;
};

UnitCreateInfo InfoFor(const TemplateRecord& record, uint32_t windowId, uint32_t style) {
    // The record must hold a unit, since it is dereferenced without a check.
    const UnitRecord& unit = *record.unit();
    UnitCreateInfo info;
    info.typeData = unit.typeData;
    info.style = style;
    info.left = unit.left;
    info.top = unit.top;
    info.width = unit.width;
    info.height = unit.height;
    info.windowId = windowId;
    info.unitId = record.id;
    return info;
}

// A unit listed as any record's child starts hidden, whatever its own visible setting.
bool IsHiddenChild(const LoadedWindow& window, uint32_t unitId) {
    for (const TemplateRecord& r : window.records())
        if (const UnitRecord* unit = r.unit())
            for (uint32_t child : unit->childIds)
                if (child == unitId)
                    return true;
    return false;
}

// Steps 7 to 10: parents, z-order, mouse pointers, load-finished messages, visibility.
void PlaceUnits(QtWindowSystem& system, LoadedWindow& window) {
    auto& records = window.records();
    for (size_t i = 1; i < records.size(); ++i) {
        const UnitRecord* record = records[i].unit();
        UnitObject* unit = window.unitAt(i);
        if (!record || !unit || !unit->widget() || record->parentId == 0)
            continue;
        int32_t container = window.recordIndex(record->parentId);
        UnitObject* parent = container > 0 ? window.unitAt(static_cast<size_t>(container)) : nullptr;
        // The geometry is saved and set again around setParent so the unit keeps its recorded
        // coordinates inside the container. A unit naming itself as parent is skipped.
        if (parent && parent->widget() && parent != unit) {
            QRect geometry = unit->widget()->geometry();
            unit->widget()->setParent(parent->widget());
            unit->widget()->setGeometry(geometry);
        }
    }
    // Record 1 is on top, each later unit below the one before it.
    for (size_t i = records.size(); i-- > 1;)
        if (UnitObject* unit = window.unitAt(i); unit && unit->widget())
            unit->widget()->raise();
    for (size_t i = 1; i < records.size(); ++i)
        if (UnitObject* unit = window.unitAt(i))
            ApplyMousePointer(*records[i].unit(), *unit);
    // Mouse moves without a pressed button reach only widgets that track the mouse.
    constexpr int32_t kMouseMoved = -6;
    for (size_t i = 0; i < records.size(); ++i) {
        const UnitRecord* record = records[i].unit();
        UnitObject* unit = window.unitAt(i);
        // For the window record, tracking goes on the client area where the units sit, not on the
        // top-level widget.
        if (record && unit && unit->widget() && record->handlerFor(kMouseMoved) != kNoHandler)
            (i == 0 ? window.clientArea() : unit->widget())->setMouseTracking(true);
    }

    // Units get UnitLoaded last to first, then the window gets WindowLoaded, all before any unit
    // is made visible.
    for (size_t i = records.size(); i-- > 1;)
        if (UnitObject* unit = window.unitAt(i))
            unit->OnPrivateMessage(PrivateMessage::UnitLoaded);
    window.window()->OnPrivateMessage(PrivateMessage::WindowLoaded);
    for (size_t i = 1; i < records.size(); ++i) {
        UnitObject* unit = window.unitAt(i);
        if (!unit || !unit->widget())
            continue;
        const DataTypeDescriptor* d = system.Descriptor(records[i].unit()->dataType);
        bool function = d && d->isFunctionUnit();
        // Function units are never shown; any other unit shows when its record says so and no
        // record lists it as a child.
        unit->widget()->setVisible(!function && records[i].unit()->visible() && !IsHiddenChild(window, records[i].id));
    }
}

// Step 15's focus: what a handler gave the focus keeps it, else the first unit that takes it.
void SetInitialFocus(QtWindowSystem& system, LoadedWindow& window) {
    QWidget* top = window.topLevel();
    // Nothing is done for a hidden window or when some widget in it already has the focus.
    if (!top->isVisible() || top->focusWidget())
        return;
    for (size_t i = 1; i < window.records().size(); ++i) {
        UnitObject* unit = window.unitAt(i);
        const DataTypeDescriptor* d =
            window.records()[i].unit() ? system.Descriptor(window.records()[i].unit()->dataType) : nullptr;
        if (unit && unit->widget() && d && !(d->flags & (typeflag::kFunctionUnit | typeflag::kNoFocus)) &&
            unit->widget()->isVisible() && unit->widget()->isEnabled() &&
            unit->widget()->focusPolicy() != Qt::NoFocus) {
            unit->widget()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace

uint32_t CreationStyle(const UnitRecord& record, const DataTypeDescriptor* descriptor, bool isWindow, bool reload) {
    uint32_t bits = 0;
    // Function units get no style bits apart from a tab stop, while a window being reloaded is
    // made visible whatever its record says.
    if (descriptor && descriptor->isFunctionUnit()) {
        bits = 0;
    } else if (isWindow && reload) {
        bits = style::kVisible;
    } else {
        if (record.visible())
            bits |= style::kVisible;
        if (record.disabled())
            bits |= style::kDisabled;
    }
    if (record.tabStop())
        bits |= style::kTabStop;
    return bits;
}

std::unique_ptr<UnitObject> CreateUnit(const UnitRecord& record, const UnitCreateInfo& info) {
    auto& system = QtWindowSystem::Get();
    // A unit whose library is missing becomes a placeholder with the same create info, so the
    // window still loads.
    if (system.LibraryMissing(record.dataType))
        return std::make_unique<PlaceholderUnit>(info);
    const DataTypeDescriptor* descriptor = system.Descriptor(record.dataType);
    auto create = FindOperation<op::Create>(descriptor, op::kCreate);
    // A null result makes LoadWindow undo the units built so far and fail.
    if (!create)
        return nullptr;
    return std::unique_ptr<UnitObject>(create(info));
}

void ApplyMousePointer(const UnitRecord& record, UnitObject& unit) {
    if (!unit.widget())
        return;
    // Without cursor data the widget goes back to inheriting its parent's cursor.
    if (auto cursor = CursorFromPointerData(record.mousePointer))
        unit.widget()->setCursor(*cursor);
    else
        unit.widget()->unsetCursor();
}

bool LoadWindow(uint32_t windowId, bool reload, int32_t ownerHandle, bool modal) {
    auto& system = QtWindowSystem::Get();
    // 1.
    WindowEntry* entry = system.windows().find(windowId);
    // Record 0 must hold a unit, because it is the window itself.
    if (!entry || entry->model.records.empty() || !entry->model.records.front().unit())
        return false;
    // 2.
    if (entry->live) {
        // Already loaded: the window is brought forward and the call succeeds without loading
        // again; reload and modal are not applied.
        if (!entry->live->destroying && entry->live->window())
            entry->live->window()->BringForward();
        return true;
    }
    // 3.
    QWidget* owner = nullptr;
    if (ownerHandle != 0) {
        owner = system.handles().WidgetOf(ownerHandle);
        // An owner handle that names no widget fails the load before anything is built.
        if (!owner)
            return false;
        owner = owner->window();
    }
    // 4.
    LoadSuspension suspension;
    // The live window gets its own copy of the template records, so its units change that copy and
    // not the model.
    auto live = std::make_unique<LoadedWindow>(windowId, entry->model.records);
    live->reload = reload;
    live->modal = modal;
    auto& records = live->records();

    // 5.
    MenuBarBuild menu;
    if (entry->model.hasMenuItems())
        menu = BuildMenuBar(records, windowId);
    // menuBar owns the bar until the window's widget takes it, and deletes it here if the window
    // is not created.
    std::unique_ptr<QMenuBar> menuBar(menu.bar);
    live->menuAccelerators = std::move(menu.accelerators);

    // 6. The window first; without a taskbar button (or modal) it is owned by the hidden owner.
    const UnitRecord& own = *records.front().unit();
    const DataTypeDescriptor* ownType = system.Descriptor(own.dataType);
    auto typeData = ReadWindowTypeData(own.typeData);
    // hiddenOwner is used only when no owner was given and the window is modal or kept off the
    // taskbar.
    if (!owner && (modal || (typeData && !typeData.value().showInTaskbar)))
        owner = system.hiddenOwner();
    UnitCreateInfo windowInfo = InfoFor(records.front(), windowId, CreationStyle(own, ownType, true, reload));
    windowInfo.parent = owner;
    windowInfo.menuBar = menuBar.get();
    std::unique_ptr<UnitObject> window = CreateUnit(own, windowInfo);
    if (window)
        menuBar.release(); // the window's widget holds it now
    if (!window || !dynamic_cast<WindowUnit*>(window.get()))
        return false; // the menu bar, the working copy and the window go with their owners
    live->setUnit(0, std::move(window));

    int32_t controlId = kFirstControlId;
    // Menu-item records are skipped. Each unit is first parented to the client area, and
    // PlaceUnits moves it into its container later.
    for (size_t i = records.size(); i-- > 1;) {
        if (records[i].isMenuItem())
            continue;
        const UnitRecord& record = *records[i].unit();
        UnitCreateInfo info =
            InfoFor(records[i], windowId, CreationStyle(record, system.Descriptor(record.dataType), false, reload));
        info.parent = live->clientArea();
        info.controlId = controlId;
        controlId += kControlIdStep;
        std::unique_ptr<UnitObject> unit = CreateUnit(record, info);
        if (!unit) {
            // Undo: the units created so far go before the window that holds their widgets.
            for (size_t j = records.size(); j-- > 1;)
                live->takeUnit(j).reset();
            return false;
        }
        live->setUnit(i, std::move(unit));
    }
    LoadedWindow* self = live.get();
    // The live window is stored in the entry only after every unit exists, so no handler sees a
    // half-built window.
    entry->live = std::move(live);

    // 7-10.
    PlaceUnits(system, *self);
    // 11.
    suspension.resume();

    // 12. A handler may destroy the window; the load has still succeeded.
    auto gone = [&] { return entry->live.get() != self || self->destroying; };
    // gone() is checked before each event because a handler may destroy the window or a reload may
    // replace it.
    for (int32_t event : kLoadedEvents) {
        if (gone())
            return true;
        system.events().Raise(windowId, records.front().id, event);
    }
    if (gone())
        return true;
    // 13.
    if (own.visible())
        self->window()->ShowPerStartPosition();
    // 14.
    if (modal) {
        // Only top-levels that are enabled now are disabled and remembered, so DestroyWindow
        // re-enables exactly these.
        for (auto& other : system.windows().entries()) {
            if (!other->live || other->live.get() == self || !other->live->topLevel())
                continue;
            QWidget* top = other->live->topLevel();
            if (top->isEnabled()) {
                top->setEnabled(false);
                self->disabledByModal.emplace_back(top);
            }
        }
    }
    // 15.
    for (size_t i = records.size(); i-- > 1;)
        if (UnitObject* unit = self->unitAt(i))
            unit->OnPrivateMessage(PrivateMessage::UnitShown);
    // This runs after UnitShown, so a focus a handler set there is kept.
    SetInitialFocus(system, *self);
    self->shown = true;

    // The nested loop blocks this call until DestroyWindow quits it. modalLoop points at a stack
    // object that is valid only while exec runs.
    if (modal && !gone()) {
        QEventLoop loop;
        self->modalLoop = &loop;
        loop.exec();
    }
    return true;
}

} // namespace rt
