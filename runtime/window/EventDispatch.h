#pragma once

// Event dispatch: from a unit's event (window id, unit id, event index and its
// arguments) to a call of the tool's handler bound in the window template.
//
// A handler receives one 64-bit slot per argument, in order: a one-word argument is
// the 32-bit word zero-extended (a Short sign-extended to 32 bits first, a Byte
// its low byte); two-word arguments and addresses (texts, byte sets, subroutines,
// arguments passed by address) fill the slot. A handler that returns a result sets
// the event record's result-present word to 1 and its result words.

#include "runtime/ProgramDescription.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace rt {

class WindowList;

class EventDispatcher {
public:
    explicit EventDispatcher(WindowList& windows) : windows_(windows) {}

    // The handler of an event, or null; a bad source is a runtime error. Steps: 1. none
    // while events are suspended; 2. the window; 3. the unit's record (unit 0 and the
    // window record id name the window's own); 4. follow shared bindings; 5. the unit's
    // type must be a window unit or a menu; 6-7. the record's handler offset, and the
    // program's handler at it, which becomes the event's source.
    EventHandler FindHandler(uint32_t windowId, uint32_t unitId, int32_t eventIndex);
    // RuntimeNotify 2008 and 2031: answer 1 when a handler ran, 0 when there was none.
    int32_t RaiseCompact(CompactEventRecord& record);
    int32_t RaiseTyped(TypedEventRecord& record);
    // Raises an event with one-word arguments; the handler's result, if it gave one.
    std::optional<int32_t> Raise(uint32_t windowId, uint32_t unitId, int32_t eventIndex,
                                 std::initializer_list<int32_t> args = {});

    // The unit whose handler is running (window id, unit id), or (0, 0).
    uint32_t sourceWindow() const { return sourceWindow_; }
    uint32_t sourceUnit() const { return sourceUnit_; }

private:
    WindowList& windows_;
    uint32_t sourceWindow_ = 0;
    uint32_t sourceUnit_ = 0;
};

} // namespace rt
