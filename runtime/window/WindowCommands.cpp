#include "WindowCommands.h"

#include "runtime/Gates.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/window/QtWindowSystem.h"

namespace rt::core {
namespace {

// The live widget of the unit a reference names, or null.
QWidget* UnitWidget(const Triplet& unit) {
    UnitObject* object = QtWindowSystem::Get().FindUnitObject(unit.low(), unit.high());
    return object ? object->widget() : nullptr;
}

} // namespace

void GetUnitWindowHandle(Triplet* result, int32_t count, const Triplet* args) {
    Triplet unit = Arg(count, args, 0);
    int32_t handle = RunOnMainThread([&] { return QtWindowSystem::Get().handles().HandleOf(UnitWidget(unit)); });
    *result = Triplet::Int(handle);
}

void ActivateUnitWindow(Triplet*, int32_t count, const Triplet* args) {
    Triplet unit = Arg(count, args, 0);
    RunOnMainThread([&] {
        if (QWidget* widget = UnitWidget(unit))
            widget->window()->activateWindow();
    });
}

void ProcessEvents(Triplet*, int32_t, const Triplet*) {
    // Only the main thread has windows; on a worker there is nothing to handle.
    if (MainThreadCalls::OnMainThread())
        QtWindowSystem::Get().loop().ProcessPending();
}

} // namespace rt::core
