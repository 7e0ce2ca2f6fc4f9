#pragma once

// Core-library commands on units and on the message queue (entries for the core
// library's command table).
//   GetUnitWindowHandle(unit reference) -> integer: the unit's window handle, 0 when
//       the unit has no live window
//   ActivateUnitWindow(unit reference): makes the unit's window the active window
//   ProcessEvents(): handles the waiting messages and returns (a pending quit stays)

#include "runtime/Value.h"

namespace rt::core {

void GetUnitWindowHandle(Triplet* result, int32_t count, const Triplet* args);
void ActivateUnitWindow(Triplet* result, int32_t count, const Triplet* args);
void ProcessEvents(Triplet* result, int32_t count, const Triplet* args);

} // namespace rt::core
