#pragma once

// The drag-and-drop library (library index 2): its record, with the
// drag-and-drop object as data type 1 and its one command, and the tool's typed
// wrapper for that command.

#include "runtime/Gates.h"
#include "runtime/LibraryRecord.h"

#include <cstdint>

namespace units {

// The drag-and-drop object's data type id.
constexpr uint32_t kTypeDragDropObject = rt::LibraryTypeId(3, 1);

enum class DragDropCommand : int32_t { RegisterWindow = 0 };

const rt::LibraryRecord& DragDropLibrary();
intptr_t DragDropLibraryNotify(int32_t code, intptr_t param1, intptr_t param2);

namespace call {

inline rt::Triplet DragDropObjectRef(uint32_t windowId, uint32_t unitId) {
    return rt::Triplet::Unit(windowId, unitId, kTypeDragDropObject);
}

// Registers a window (a window handle) as the object's drop target; false when the object
// has registered one before or the registration fails.
inline bool RegisterWindow(const rt::Triplet& object, int32_t windowHandle) {
    rt::Triplet args[] = {object, rt::Triplet::Int(windowHandle)};
    auto entry = DragDropLibrary().commands[static_cast<int32_t>(DragDropCommand::RegisterWindow)];
    return rt::CallLibraryCommand(rt::kDragDropLibraryIndex, entry, 2, args).asBool();
}

} // namespace call
} // namespace units
