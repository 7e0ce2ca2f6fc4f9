#pragma once

// The list fills the window's client area below the buttons, whatever size the
// client area has once the window is framed (or is not framed at all).

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// The list's top edge in the client area: under the row of buttons.
constexpr int32_t kListTop = 40;

// Window event 4, size changed (client width, client height): fits the list to it.
std::optional<int64_t> OnWindowSized(std::span<const uint64_t> args);

} // namespace app
