#pragma once

// Keys and key state as the runtime's events report them, from Qt's key events: the
// numeric keypad folded onto the main keyboard. The codes themselves are in KeyCodes.h.

#include "runtime/KeyCodes.h"

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace rt {

// The key state of a set of modifiers.
int32_t KeyState(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key (keypad keys when `keypad`), 0 when it has none.
int32_t VirtualKeyOf(int qtKey, bool keypad);
// The key code of events -9 and -10: the low byte of the virtual-key code with the
// numeric keypad translated to the main keyboard.
int32_t EventKeyCode(int32_t virtualKey);
// The virtual-key code and the key state of a key event; a modifier key's own press
// does not count its own modifier.
int32_t VirtualKeyOf(const QKeyEvent& event);
int32_t KeyStateOf(const QKeyEvent& event);

} // namespace rt
