#pragma once

// The core command PopupMenu(window, menu item, x?, y?): the items nested under a
// menu item of a loaded window, as a popup menu that the window owns. The
// window layer builds the popup from the window's current menu items (hidden
// ones left out, separators, checked and disabled states, shortcut names after
// a tab, sub-menus) and gives each action the command id 20000 plus the item's
// index among the window's menu items; choosing an action sends that command to
// the window, which raises MenuItemSelected on that item only. Closing the
// popup without a choice raises nothing.

#include "runtime/Value.h"

#include <QPoint>

#include <cstdint>
#include <optional>

namespace units {

// Where the popup opens: 3 pixels right of and below the cursor; a given x or y
// (screen coordinates) replaces that coordinate.
QPoint PopupPosition(QPoint cursor, std::optional<int32_t> x, std::optional<int32_t> y);

// Nothing happens when the window is not loaded, the item is not one of its menu
// items, or the item has nothing under it. Returns when the popup has closed.
void PopupMenu(rt::Triplet* result, int32_t count, const rt::Triplet* args);

} // namespace units
