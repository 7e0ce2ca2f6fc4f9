#pragma once

// Keys and key state as the runtime's events report them: platform virtual-key
// codes, the numeric keypad folded onto the main keyboard, and the key state
// 1 Ctrl + 2 Shift + 4 Alt.

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace rt {

namespace vk {
constexpr int32_t kBack = 0x08;
constexpr int32_t kTab = 0x09;
constexpr int32_t kReturn = 0x0D;
constexpr int32_t kShift = 0x10;
constexpr int32_t kControl = 0x11;
constexpr int32_t kMenu = 0x12; // Alt
constexpr int32_t kEscape = 0x1B;
constexpr int32_t kLeft = 0x25;
constexpr int32_t kUp = 0x26;
constexpr int32_t kRight = 0x27;
constexpr int32_t kDown = 0x28;
constexpr int32_t kF1 = 0x70;
} // namespace vk

constexpr int32_t kKeyStateCtrl = 1;
constexpr int32_t kKeyStateShift = 2;
constexpr int32_t kKeyStateAlt = 4;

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
