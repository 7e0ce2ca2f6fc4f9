#pragma once

// The popup menu "快递" and the keys on the list: the menu opens at the mouse, or for the
// selected row from the keyboard, with the items that depend on the rows prepared first.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

std::optional<int64_t> OnShowMenu(std::span<const uint64_t> args);
// Keys on the list (key code, key state): Enter opens the selected row's full trace, the
// Menu key and Shift+F10 open the popup for the selected row, Ctrl+C copies the selected
// row as a tab-separated line.
std::optional<int64_t> OnListKeyDown(std::span<const uint64_t> args);

} // namespace app
