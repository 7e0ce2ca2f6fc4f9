/*
 * Gets and sets a menu item's four properties over its caption and flag bits. The rows build the
 * item descriptors at compile time and serve lookups by property index. Each setter reports
 * whether the record changed. Visible is stored inverted, as the hidden bit.
 */
#include "runtime/window/MenuItemProperties.h"

namespace rt {
namespace {

// A flag reads as word 1 or 0 with no bytes.
PropertyValue Flag(bool on) { return {on ? 1u : 0u, {}}; }

// Sets or clears a flag bit; answers whether it changed.
bool SetItemFlag(MenuItemRecord& item, uint32_t bit, bool on) {
    const uint32_t before = item.flags;
    // With flags 0b101, clearing bit 0b100 gives 0b001 and answers true; setting a bit that is
    // already set answers false.
    item.flags = on ? before | bit : before & ~bit;
    return item.flags != before;
}

PropertyValue GetCaption(const MenuItemRecord& item) { return {0, item.caption}; }
bool SetCaption(MenuItemRecord& item, const PropertyValue& v) {
    // The caption bytes are compared whole; an identical caption leaves the record unchanged.
    if (item.caption == v.bytes)
        return false;
    item.caption = v.bytes;
    return true;
}
PropertyValue GetChecked(const MenuItemRecord& item) { return Flag(item.checked()); }
bool SetChecked(MenuItemRecord& item, const PropertyValue& v) {
    return SetItemFlag(item, kMenuItemChecked, v.word != 0);
}
PropertyValue GetDisabled(const MenuItemRecord& item) { return Flag(item.disabled()); }
bool SetDisabled(MenuItemRecord& item, const PropertyValue& v) {
    return SetItemFlag(item, kMenuItemDisabled, v.word != 0);
}
PropertyValue GetVisible(const MenuItemRecord& item) { return Flag(!item.hidden()); }
bool SetVisible(MenuItemRecord& item, const PropertyValue& v) {
    // Visible 0 sets the hidden bit, and any nonzero word clears it.
    return SetItemFlag(item, kMenuItemHidden, v.word == 0);
}

// A menu item's four properties, all common ones.
constexpr MenuItemPropertyRow kMenuItemRows[] = {
    {0, "Caption", kind::kText, {&GetCaption, &SetCaption}},
    {1, "Checked", kind::kBool, {&GetChecked, &SetChecked}},
    {2, "Disabled", kind::kBool, {&GetDisabled, &SetDisabled}},
    {3, "Visible", kind::kBool, {&GetVisible, &SetVisible}},
};

} // namespace

// Built from the rows during constant initialisation.
constinit const std::array<PropertyDescriptor, kMenuItemPropertyCount> kMenuItemPropertyDescriptors =
    CommonPropertyDescriptors(kMenuItemRows);

// Finds a row by its property index in the table.
const MenuItemPropertyRow* FindMenuItemProperty(int32_t property) { return FindProperty(kMenuItemRows, property); }

} // namespace rt
