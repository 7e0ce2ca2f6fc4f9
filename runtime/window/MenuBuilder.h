#pragma once

// Menus built from a window's menu item records (the working copy while the
// window is loaded). The k-th menu item in record order has command id 20000 + k,
// in the menu bar and in popups alike; choosing it sends that command to the
// window, which raises the item's selection event (event 0).
//
// The menu bar holds the visible top-level menus; a hidden item is left out with
// all items nested under it (its command ids are still consumed). A caption "-"
// makes a separator, disabled and checked flags carry over, and an item with a
// shortcut key shows the key's name after a tab. The accelerators come from every
// item that has a shortcut key.

#include "runtime/template/WindowTemplate.h"

#include <cstdint>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace rt {

// The type descriptor of menu items (core data type 3; flags 0x80000004, 4 properties:
// caption, checked, disabled, visible), for the core library's descriptor slot 3.
struct DataTypeDescriptor;
extern const DataTypeDescriptor kMenuDescriptor;

constexpr int32_t kFirstMenuCommand = 20000;

struct Accelerator {
    int32_t virtualKey = 0;
    uint8_t flags = 0; // kAccelControl, kAccelShift (plus kAccelVirtKey | kAccelNoInvert)
    int32_t commandId = 0;
};

struct MenuBarBuild {
    QMenuBar* bar = nullptr; // null when no top-level menu is visible
    std::vector<Accelerator> accelerators;
};

// The menu bar and accelerators of a window's records.
MenuBarBuild BuildMenuBar(const std::vector<TemplateRecord>& records, uint32_t windowId);

// A popup of the items nested under menu item record `itemRecord`; null when the record
// is no menu item or has no sub-items. The caller owns the menu.
QMenu* BuildPopupMenu(const std::vector<TemplateRecord>& records, int32_t itemRecord, uint32_t windowId,
                      QWidget* parent);

// The record index of command id `commandId` among the records, or -1 when it names no item.
int32_t MenuCommandRecord(const std::vector<TemplateRecord>& records, int32_t commandId);

// The window receives a menu command: an id of an item in its menu raises that item's
// selection event; other ids are ignored.
void SendMenuCommand(uint32_t windowId, int32_t commandId);

} // namespace rt
