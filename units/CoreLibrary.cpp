/*
 * Builds the core library's record from three parts. The command table merges the runtime's core
 * command bindings with the window layer's and the units' commands, and a compile-time check
 * rejects any gap or double binding. The data type array fills the slots of the five unit types
 * and leaves every other slot default. CoreLibrary builds the types array and the record once, on
 * its first call, and returns the same record on every later call.
 */
#include "CoreLibrary.h"

#include "Button.h"
#include "CommonDialog.h"
#include "HyperLinker.h"
#include "PopupMenu.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowCommands.h"
#include "runtime/window/WindowUnit.h"

namespace units {
namespace {

using rt::CoreCommand;

// The commands that live outside runtime/commands: the window layer's and the units'.
constexpr rt::core::CommandBinding kUnitCommands[] = {
    {CoreCommand::GetUnitWindowHandle, rt::core::GetUnitWindowHandle},
    {CoreCommand::ActivateUnitWindow, rt::core::ActivateUnitWindow},
    {CoreCommand::ProcessEvents, rt::core::ProcessEvents},
    {CoreCommand::ShowCommonDialog, ShowCommonDialog},
    {CoreCommand::PopupMenu, PopupMenu},
};

// Each binding writes its entry at the index of its command number. A number bound twice would
// keep the last entry, and an unbound one would keep an empty entry; the static_assert below rules
// out both.
constexpr std::array<rt::CommandEntry, rt::kCoreCommandCount> CommandTable() {
    std::array<rt::CommandEntry, rt::kCoreCommandCount> table{};
    for (const auto& binding : rt::core::kCoreCommandTable)
        table[static_cast<size_t>(binding.number)] = binding.entry;
    for (const auto& binding : kUnitCommands)
        table[static_cast<size_t>(binding.number)] = binding.entry;
    return table;
}

// Every command number is bound exactly once.
constexpr bool EveryCommandBoundOnce() {
    // Counts bindings per command number: a count of 0 means a number was left out, and a count of
    // 2 means a double binding. Either one fails the build.
    std::array<int, rt::kCoreCommandCount> bound{};
    for (const auto& binding : rt::core::kCoreCommandTable)
        ++bound[static_cast<size_t>(binding.number)];
    for (const auto& binding : kUnitCommands)
        ++bound[static_cast<size_t>(binding.number)];
    for (int n : bound)
        if (n != 1)
            return false;
    return true;
}
static_assert(EveryCommandBoundOnce());

// slot() maps a type id to its index by its low 16 bits minus one, so a type whose low 16 bits are
// 11 lands at index 10. Slots that are not assigned keep a default descriptor.
std::array<rt::DataTypeDescriptor, kCoreDataTypeCount> DataTypes() {
    std::array<rt::DataTypeDescriptor, kCoreDataTypeCount> types{};
    auto slot = [&](uint32_t typeId) -> rt::DataTypeDescriptor& { return types[(typeId & 0xFFFF) - 1]; };
    slot(rt::kTypeWindow) = rt::kWindowDescriptor;
    slot(rt::kTypeMenu) = rt::kMenuDescriptor;
    slot(kTypeButton) = kButtonDescriptor;
    slot(kTypeHyperLinker) = kHyperLinkerDescriptor;
    slot(kTypeCommonDialog) = kCommonDialogDescriptor;
    return types;
}

} // namespace

// The array is indexed by command number; call::Call in the header reads it by the same index.
const std::array<rt::CommandEntry, rt::kCoreCommandCount> kCoreCommands = CommandTable();

// Takes the place of the start and shutdown codes' handlers; both parameters are ignored.
intptr_t CoreLibraryNotify(int32_t code, intptr_t, intptr_t) {
    // The units reach RuntimeNotify directly, so the entry handed over at start is not kept.
    switch (code) {
    case rt::kNotifyStart:
    case rt::kNotifyShutdown:
        return 0;
    default:
        return -1;
    }
}

const rt::LibraryRecord& CoreLibrary() {
    // The record keeps a pointer to this array's data, so the array is a function-local static
    // that lives as long as the record.
    static const std::array<rt::DataTypeDescriptor, kCoreDataTypeCount> types = DataTypes();
    static const rt::LibraryRecord record = rt::MakeLibraryRecord(rt::kLibraryInfo[rt::kCoreLibraryIndex], types.data(),
                                                                  kCoreCommands.data(), &CoreLibraryNotify);
    return record;
}

} // namespace units
