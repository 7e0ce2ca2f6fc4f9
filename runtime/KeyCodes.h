#pragma once

// Keys and key state as the runtime's events report them: platform virtual-key codes
// and the key state 1 Ctrl + 2 Shift + 4 Alt. Free of Qt, for the program's handlers.

#include <cstdint>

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
constexpr int32_t kF10 = 0x79;
constexpr int32_t kApps = 0x5D; // the Menu key
constexpr int32_t kC = 0x43;
} // namespace vk

constexpr int32_t kKeyStateCtrl = 1;
constexpr int32_t kKeyStateShift = 2;
constexpr int32_t kKeyStateAlt = 4;

} // namespace rt
