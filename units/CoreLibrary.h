#pragma once

// The core library's record (library 1, "系统核心支持库"): its 51 data type
// slots (window 1, menu 3, button 11, hyperlink box 29, common dialog 31; the
// others empty), its 34 commands in the order of rt::CoreCommand, its
// LibraryNotify, and the tool's typed wrappers for the commands of the units.
// Free of Qt: the program reaches the units' commands through this header alone.

#include "runtime/Gates.h"
#include "runtime/LibraryRecord.h"
#include "runtime/commands/CoreCommands.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace units {

constexpr int32_t kCoreDataTypeCount = 51;

// The unit types of this library beyond the window and the menu (rt::kTypeWindow, rt::kTypeMenu).
constexpr uint32_t kTypeButton = rt::LibraryTypeId(1, 11);
constexpr uint32_t kTypeHyperLinker = rt::LibraryTypeId(1, 29);
constexpr uint32_t kTypeCommonDialog = rt::LibraryTypeId(1, 31);

// The command entries, indexed by rt::CoreCommand.
extern const std::array<rt::CommandEntry, rt::kCoreCommandCount> kCoreCommands;

// Codes 1 (start) and 6 (shutdown) answer 0; every other code -1.
intptr_t CoreLibraryNotify(int32_t code, intptr_t param1, intptr_t param2);

const rt::LibraryRecord& CoreLibrary();

namespace call {

inline rt::Triplet Call(rt::CoreCommand command, int32_t count, const rt::Triplet* args) {
    return rt::CallCoreCommand(kCoreCommands[static_cast<size_t>(command)], count, args);
}

// Runs the common dialog unit's dialog modally; true when the user confirmed it.
inline bool ShowCommonDialog(const rt::Triplet& dialog) {
    return Call(rt::CoreCommand::ShowCommonDialog, 1, &dialog).asBool();
}
// Shows the items under a menu item of a window as a popup near the cursor, or at a
// screen point when one is given; returns when the popup has closed.
inline void PopupMenu(const rt::Triplet& window, const rt::Triplet& menuItem,
                      std::optional<std::pair<int32_t, int32_t>> at = std::nullopt) {
    rt::Triplet args[] = {window, menuItem, at ? rt::Triplet::Int(at->first) : rt::Triplet::Omitted(),
                          at ? rt::Triplet::Int(at->second) : rt::Triplet::Omitted()};
    Call(rt::CoreCommand::PopupMenu, 4, args);
}

} // namespace call
} // namespace units
