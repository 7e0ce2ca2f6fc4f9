#pragma once

// Loading, closing and destroying template windows, and re-creating a unit in
// place. All of it runs on the main thread.
//
// Loading, in fifteen steps (numbered so in LoadWindow):
//    1. find the window in the window list;
//    2. a window already loaded is only brought to the front;
//    3. resolve the owner handle;
//    4. suspend events and take a working copy of the records;
//    5. build the menu bar and its accelerators;
//    6. create the window, then the units from the last record to the first
//       (control ids 100, 110, 120 ...);
//    7-10. parents, z-order, mouse pointers, the load-finished messages;
//   11. resume events;
//   12. events 0, 3 and 4 of the window;
//   13. show the window per its start position;
//   14. the modal state;
//   15. the shown messages and the initial focus.
// Events raised while the units are being created are dropped. A failed load leaves
// nothing behind and the template untouched.
//
// Closing: a close request raises event 12 and then event 1; a handler that
// answers 0 keeps the window open (not for a window loaded as a reload).
// Otherwise the window is destroyed: event 2, then its units and widgets go and
// the release is announced (RuntimeNotify 2000), which ends the message loop when
// no loaded window is left.

#include "runtime/template/WindowTemplate.h"
#include "runtime/window/LoadedWindow.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <memory>

namespace rt {

// Loads a window of the window list; false when the load failed. ownerHandle 0: no owner.
// A modal load returns when the window has gone. A window already loaded is only brought
// to the front.
bool LoadWindow(uint32_t windowId, bool reload = false, int32_t ownerHandle = 0, bool modal = false);

// The platform's close request (also Esc): events 12 and 1, then the window is destroyed
// unless a handler kept it open.
void RequestWindowClose(uint32_t windowId);

// Destroys a loaded window (event 2, units, menu, window) without asking.
void DestroyWindow(uint32_t windowId);

// Re-creates record i's unit with its current data (operation 5), in place.
void RecreateUnit(LoadedWindow& window, size_t recordIndex);

// The style bits that a record is created with.
uint32_t CreationStyle(const UnitRecord& record, const DataTypeDescriptor* descriptor, bool isWindow, bool reload);

// Creates the unit of a record through its type's operation 1, or a placeholder when the
// type's library is missing; null when the type has no descriptor or creation fails.
std::unique_ptr<UnitObject> CreateUnit(const UnitRecord& record, const UnitCreateInfo& info);

// Applies a record's stored mouse pointer to the unit's widget.
void ApplyMousePointer(const UnitRecord& record, UnitObject& unit);

} // namespace rt
