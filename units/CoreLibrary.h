#pragma once

// The core library's record (library 1, "系统核心支持库"): its 51 data type
// slots (window 1, menu 3, button 11, hyperlink box 29, common dialog 31; the
// others empty), its 34 commands in the order of rt::CoreCommand, and its
// LibraryNotify.

#include "runtime/LibraryRecord.h"
#include "runtime/commands/CoreCommands.h"

#include <array>
#include <cstdint>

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

} // namespace units
