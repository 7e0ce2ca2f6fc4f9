#pragma once

// Event numbers that the window layer raises on every window and every unit, for the
// handlers a program binds to them in its window template. A unit type's own events
// (0 and up) are declared with the type.

#include <cstdint>

namespace rt {

// Events of a window's own record.
namespace window_event {
constexpr int32_t kLoaded = 0;
constexpr int32_t kWillClose = 1;
constexpr int32_t kDestroyed = 2;
// From a live window: the client area's new width and height.
constexpr int32_t kSizeChanged = 4;
constexpr int32_t kCloseRequest = 12;
} // namespace window_event

// The common events of every unit (mouse, focus, keys, characters, wheel).
namespace common_event {
constexpr int32_t kLeftDown = -1;
constexpr int32_t kLeftUp = -2;
constexpr int32_t kLeftDoubleClick = -3;
constexpr int32_t kRightDown = -4;
constexpr int32_t kRightUp = -5;
constexpr int32_t kMouseMove = -6;
constexpr int32_t kFocusGained = -7;
constexpr int32_t kFocusLost = -8;
constexpr int32_t kKeyDown = -9;
constexpr int32_t kKeyUp = -10;
constexpr int32_t kCharacter = -11;
constexpr int32_t kWheel = -12;
} // namespace common_event

} // namespace rt
