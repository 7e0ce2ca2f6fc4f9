#pragma once

// The fixed shortcut key table that menu items refer to by number. The name is
// what the menu shows after a tab; the accelerator is the key code with the
// entry's modifiers plus kAccelVirtKey | kAccelNoInvert.

#include <array>
#include <cstdint>
#include <string_view>

namespace rt {

// Accelerator flags, with the platform's values.
constexpr uint8_t kAccelVirtKey = 0x01;
constexpr uint8_t kAccelNoInvert = 0x02;
constexpr uint8_t kAccelShift = 0x04;
constexpr uint8_t kAccelControl = 0x08;

struct ShortcutKey {
    std::string_view name; // GBK
    uint8_t modifiers;     // kAccelControl and/or kAccelShift
    uint8_t keyCode;       // virtual-key code; 0: the entry makes no accelerator

    constexpr uint8_t acceleratorFlags() const { return modifiers | kAccelVirtKey | kAccelNoInvert; }
};

namespace shortcut_modifiers {
constexpr uint8_t kCtrl = kAccelControl;
constexpr uint8_t kShift = kAccelShift;
constexpr uint8_t kCtrlShift = kAccelControl | kAccelShift;
} // namespace shortcut_modifiers

// Indexed by the shortcut number stored in a menu item record.
inline constexpr std::array<ShortcutKey, 78> kShortcutKeys = [] {
    using namespace shortcut_modifiers;
    return std::array<ShortcutKey, 78>{{
        {"\xA3\xA8\xCE\xDE\xA3\xA9", 0, 0}, // "（无）": no shortcut
        {"Ctrl+A", kCtrl, 0x41},
        {"Ctrl+B", kCtrl, 0x42},
        {"Ctrl+C", kCtrl, 0x43},
        {"Ctrl+D", kCtrl, 0x44},
        {"Ctrl+E", kCtrl, 0x45},
        {"Ctrl+F", kCtrl, 0x46},
        {"Ctrl+G", kCtrl, 0x47},
        {"Ctrl+H", kCtrl, 0x48},
        {"Ctrl+I", kCtrl, 0x49},
        {"Ctrl+J", kCtrl, 0x4A},
        {"Ctrl+K", kCtrl, 0x4B},
        {"Ctrl+L", kCtrl, 0x4C},
        {"Ctrl+M", kCtrl, 0x4D},
        {"Ctrl+N", kCtrl, 0x4E},
        {"Ctrl+O", kCtrl, 0x4F},
        {"Ctrl+P", kCtrl, 0x50},
        {"Ctrl+Q", kCtrl, 0x51},
        {"Ctrl+R", kCtrl, 0x52},
        {"Ctrl+S", kCtrl, 0x53},
        {"Ctrl+T", kCtrl, 0x54},
        {"Ctrl+U", kCtrl, 0x55},
        {"Ctrl+V", kCtrl, 0x56},
        {"Ctrl+W", kCtrl, 0x57},
        {"Ctrl+X", kCtrl, 0x58},
        {"Ctrl+Y", kCtrl, 0x59},
        {"Ctrl+Z", kCtrl, 0x5A},
        {"F1", 0, 0x70},
        {"F2", 0, 0x71},
        {"F3", 0, 0x72},
        {"F4", 0, 0x73},
        {"F5", 0, 0x74},
        {"F6", 0, 0x75},
        {"F7", 0, 0x76},
        {"F8", 0, 0x77},
        {"F9", 0, 0x78},
        {"F10", 0, 0x79},
        {"F11", 0, 0x7A},
        {"F12", 0, 0x7B},
        {"Ctrl+F1", kCtrl, 0x70},
        {"Ctrl+F2", kCtrl, 0x71},
        {"Ctrl+F3", kCtrl, 0x72},
        {"Ctrl+F4", kCtrl, 0x73},
        {"Ctrl+F5", kCtrl, 0x74},
        {"Ctrl+F6", kCtrl, 0x75},
        {"Ctrl+F7", kCtrl, 0x76},
        {"Ctrl+F8", kCtrl, 0x77},
        {"Ctrl+F9", kCtrl, 0x78},
        {"Ctrl+F10", kCtrl, 0x79},
        {"Ctrl+F11", kCtrl, 0x7A},
        {"Ctrl+F12", kCtrl, 0x7B},
        {"Shift+F1", kShift, 0x70},
        {"Shift+F2", kShift, 0x71},
        {"Shift+F3", kShift, 0x72},
        {"Shift+F4", kShift, 0x73},
        {"Shift+F5", kShift, 0x74},
        {"Shift+F6", kShift, 0x75},
        {"Shift+F7", kShift, 0x76},
        {"Shift+F8", kShift, 0x77},
        {"Shift+F9", kShift, 0x78},
        {"Shift+F10", kShift, 0x79},
        {"Shift+F11", kShift, 0x7A},
        {"Shift+F12", kShift, 0x7B},
        {"Ctrl+Shift+F1", kCtrlShift, 0x70},
        {"Ctrl+Shift+F2", kCtrlShift, 0x71},
        {"Ctrl+Shift+F3", kCtrlShift, 0x72},
        {"Ctrl+Shift+F4", kCtrlShift, 0x73},
        {"Ctrl+Shift+F5", kCtrlShift, 0x74},
        {"Ctrl+Shift+F6", kCtrlShift, 0x75},
        {"Ctrl+Shift+F7", kCtrlShift, 0x76},
        {"Ctrl+Shift+F8", kCtrlShift, 0x77},
        {"Ctrl+Shift+F9", kCtrlShift, 0x78},
        {"Ctrl+Shift+F10", kCtrlShift, 0x79},
        {"Ctrl+Shift+F11", kCtrlShift, 0x7A},
        {"Ctrl+Shift+F12", kCtrlShift, 0x7B},
        {"Ins", 0, 0x2D},
        {"Del", 0, 0x2E},
        {"", 0, 0},
    }};
}();

// The entry for a menu item's shortcut number, or nullptr when the number gives
// neither a name nor an accelerator (outside 1-77, or an entry without a key).
constexpr const ShortcutKey* FindShortcutKey(int32_t number) {
    if (number < 1 || number >= static_cast<int32_t>(kShortcutKeys.size()))
        return nullptr;
    const ShortcutKey& key = kShortcutKeys[static_cast<size_t>(number)];
    return key.keyCode != 0 ? &key : nullptr;
}

} // namespace rt
