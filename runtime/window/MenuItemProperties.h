#pragma once

// A menu item's four properties (caption, checked, disabled, visible; all common ones), read
// from and written to its record through one row each.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/PropertyTable.h"
#include "runtime/template/WindowTemplate.h"
#include "runtime/window/UnitType.h"

#include <array>
#include <cstdint>

namespace rt {

// How a menu item property is served: read from its record, and written to it answering
// whether the item changed (the menu bar is then built again).
struct MenuItemAccess {
    PropertyValue (*get)(const MenuItemRecord& item);
    bool (*set)(MenuItemRecord& item, const PropertyValue& value);
};
using MenuItemPropertyRow = PropertyRow<MenuItemAccess>;

constexpr int32_t kMenuItemPropertyCount = 4;

// The row of menu item property `property` (0-3), or null.
const MenuItemPropertyRow* FindMenuItemProperty(int32_t property);

// The menu type's descriptors, made from its rows.
extern const std::array<PropertyDescriptor, kMenuItemPropertyCount> kMenuItemPropertyDescriptors;

} // namespace rt
