#pragma once

// Popup menus from a window's menu items (the core command PopupMenu).
//
// The popup of a menu item holds the items nested under it: those that follow
// it with a deeper level. Hidden items are left out (with everything under
// them), "-" makes a separator, checked and disabled carry over, a shortcut
// key's name follows the caption after a tab, and an item with items under it
// opens a sub-menu. Each action carries its command id, 20000 plus the item's
// index among all the window's menu items. A choice reaches the window as that
// command after the popup has closed, and the chosen item raises
// MenuItemSelected (event 0); closing without a choice raises nothing.

#include "runtime/Value.h"
#include "runtime/template/WindowTemplate.h"

#include <QPoint>

#include <cstdint>
#include <vector>
#include <memory>
#include <optional>
#include <span>

class QMenu;
class QWidget;

namespace units {

constexpr int32_t kFirstMenuCommandId = 20000;
constexpr int32_t kMenuItemSelectedEvent = 0;

// A window's menu items in menu order, each with its unit id.
struct MenuItemRef {
    uint32_t unitId;
    const rt::MenuItemRecord* item;
};
std::vector<MenuItemRef> MenuItemsOf(std::span<const rt::TemplateRecord> records);

// The popup of menu item `itemId`, or null when the item is not among `items` or
// has nothing under it. Action data holds the command id.
std::unique_ptr<QMenu> BuildPopupMenu(std::span<const MenuItemRef> items, uint32_t itemId, QWidget* owner);

// The menu item that command id `commandId` names, or nothing when it lies
// outside the list.
std::optional<MenuItemRef> MenuItemForCommand(std::span<const MenuItemRef> items, int32_t commandId);

// Where the popup opens: 3 pixels right of and below the cursor; a given x or y
// (screen coordinates) replaces that coordinate.
QPoint PopupPosition(QPoint cursor, std::optional<int32_t> x, std::optional<int32_t> y);

// Shows the popup of `itemId` for window `windowId` (whose records and live widget
// are given) and waits until it closes. A choice raises MenuItemSelected on the
// chosen item once control is back in the event loop, if the window still exists.
void ShowPopupMenu(uint32_t windowId, QWidget* window, std::span<const rt::TemplateRecord> records,
                   uint32_t itemId, QPoint position);

// The core command PopupMenu(window, menu item, x?, y?): nothing when the window or
// the item cannot be found or the item has nothing under it.
void PopupMenu(rt::Triplet* result, int32_t count, const rt::Triplet* args);

} // namespace units
