#pragma once

// The window template in memory: every window of the program with its records
// (the window's own record, its units and its menu items) as plain data.
//
// Binary layout (all integers 32-bit little-endian; texts are GBK):
//   window table     byte size B, then B/8 window ids, then B/8 slot words
//   window records   one per window id, in that order:
//                    format word, type word, two counted strings, record count c,
//                    record block size, record block
//   record block     c record ids, c offsets, then the records; record i starts at
//                    8*c + offset i and is a byte size followed by that many bytes
//
// Handler offsets are kept as stored (-1: none); the window layer resolves them
// against the program's table of handler entries. Slot words that the runtime
// fills while a window is loaded (window slots, window object and cursor handle
// slots) are kept as stored and are 0 in a written template.
//
// ReadWindowTemplate (TemplateReader.h) builds this model from bytes and
// WriteWindowTemplate (TemplateWriter.h) gives the bytes back.

#include "runtime/Value.h"
#include "runtime/template/ShortcutKeys.h"
#include "runtime/template/WindowTypeData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rt {

constexpr int32_t kNoHandler = -1;

// Flag word of a unit record.
constexpr uint32_t kUnitVisible = 0x1;
constexpr uint32_t kUnitDisabled = 0x2;
constexpr uint32_t kUnitTabStop = 0x4;

// Flag word of a menu item record.
constexpr uint32_t kMenuItemHidden = 0x1;
constexpr uint32_t kMenuItemDisabled = 0x2;
constexpr uint32_t kMenuItemChecked = 0x4;

// Defaults of a window record as this program stores it.
constexpr uint32_t kWindowFormatWord = 8;
constexpr uint32_t kWindowTypeWord = 0x1901000A;

struct EventBinding {
    int32_t eventIndex = 0;             // 0, 1, 2...: the type's own events; negative: common events
    int32_t handlerOffset = kNoHandler; // index into the program's handler table

    bool operator==(const EventBinding&) const = default;
};

// The window's own record and every unit, fields in stored order.
struct UnitRecord {
    uint32_t dataType = 0;               // (library number << 16) | type number
    std::array<uint32_t, 5> reserved1{}; // word 0: id of a unit whose event bindings this one shares
    std::string name;                    // empty for the window's own record
    std::string comment;
    uint32_t windowObjectSlot = 0; // filled by the runtime while loaded
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t cursorSlot = 0;             // filled by the runtime while loaded
    uint32_t parentId = 0;               // 0: the window itself; else the container unit's id
    std::vector<uint32_t> childIds;      // units that the container hides at load
    std::vector<std::byte> mousePointer; // 4 zero bytes: the default pointer
    std::string tag;
    uint32_t reserved14 = 0;
    uint32_t flags = 0; // kUnitVisible, kUnitDisabled, kUnitTabStop
    uint32_t reserved16 = 0;
    std::vector<EventBinding> events;
    std::array<uint32_t, 5> reserved19{};
    std::vector<std::byte> typeData; // the type's own property image; may be empty

    bool visible() const { return (flags & kUnitVisible) != 0; }
    bool disabled() const { return (flags & kUnitDisabled) != 0; }
    bool tabStop() const { return (flags & kUnitTabStop) != 0; }
    uint32_t sharedBindingsId() const { return reserved1[0]; }
    // The handler offset bound to an event, or kNoHandler.
    int32_t handlerFor(int32_t eventIndex) const {
        for (const EventBinding& b : events)
            if (b.eventIndex == eventIndex)
                return b.handlerOffset;
        return kNoHandler;
    }

    bool operator==(const UnitRecord&) const = default;
};

// A menu item; its position among the other menu items is its menu order.
struct MenuItemRecord {
    uint32_t dataType = kTypeMenu;
    std::array<uint32_t, 5> reserved1{};
    std::string name;
    std::string comment;
    int32_t shortcut = 0;               // number in kShortcutKeys; 0: none
    int32_t level = 0;                  // 0: a top-level menu, 1: its item, and so on
    uint32_t flags = 0;                 // kMenuItemHidden, kMenuItemDisabled, kMenuItemChecked
    std::string caption;                // "-" makes a separator
    int32_t handlerOffset = kNoHandler; // selection handler
    std::array<uint32_t, 4> reserved9{};

    bool hidden() const { return (flags & kMenuItemHidden) != 0; }
    bool disabled() const { return (flags & kMenuItemDisabled) != 0; }
    bool checked() const { return (flags & kMenuItemChecked) != 0; }
    bool separator() const { return caption == "-"; }
    const ShortcutKey* shortcutKey() const { return FindShortcutKey(shortcut); }

    bool operator==(const MenuItemRecord&) const = default;
};

// One record of a window. Whether it is a menu item follows from its id
// (IsMenuItemId); the reader and the writer keep body and id consistent.
struct TemplateRecord {
    uint32_t id = 0;
    std::variant<UnitRecord, MenuItemRecord> body;

    bool isMenuItem() const { return std::holds_alternative<MenuItemRecord>(body); }
    UnitRecord* unit() { return std::get_if<UnitRecord>(&body); }
    const UnitRecord* unit() const { return std::get_if<UnitRecord>(&body); }
    MenuItemRecord* menuItem() { return std::get_if<MenuItemRecord>(&body); }
    const MenuItemRecord* menuItem() const { return std::get_if<MenuItemRecord>(&body); }

    bool operator==(const TemplateRecord&) const = default;
};

// One window: record 0 is always the window's own record (kWindowRecordId);
// records keep template order.
struct TemplateWindow {
    uint32_t id = 0;
    uint32_t formatWord = kWindowFormatWord;
    uint32_t typeWord = kWindowTypeWord;
    std::string firstText;
    std::string secondText;
    std::vector<TemplateRecord> records;

    // Index of the record with this id, or -1.
    int32_t findRecord(uint32_t unitId) const {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == unitId)
                return static_cast<int32_t>(i);
        return -1;
    }
    const UnitRecord& windowRecord() const { return *records.front().unit(); }
    UnitRecord& windowRecord() { return *records.front().unit(); }
    bool hasMenuItems() const {
        for (const TemplateRecord& r : records)
            if (r.isMenuItem())
                return true;
        return false;
    }

    bool operator==(const TemplateWindow&) const = default;
};

struct WindowTemplate {
    std::vector<TemplateWindow> windows; // in template order

    const TemplateWindow* find(uint32_t windowId) const {
        for (const TemplateWindow& w : windows)
            if (w.id == windowId)
                return &w;
        return nullptr;
    }
    TemplateWindow* find(uint32_t windowId) {
        for (TemplateWindow& w : windows)
            if (w.id == windowId)
                return &w;
        return nullptr;
    }

    bool operator==(const WindowTemplate&) const = default;
};

} // namespace rt
