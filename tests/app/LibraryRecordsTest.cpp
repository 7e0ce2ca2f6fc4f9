// Each library record states what its tables hold: a caller that trusts the record's
// counts reaches every command and data type the library has, and nothing past them.

#include "office/ExcelLibrary.h"
#include "runtime/DataTypeDescriptor.h"
#include "runtime/commands/CoreCommands.h"
#include "units/CoreLibrary.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace app_testing {
namespace {

TEST(LibraryRecords, CountsMatchTheCommandNumbersAndTypeIdsTheirCallersUse) {
    struct Library {
        const char* name;
        const rt::LibraryRecord& record;
        int32_t commands;            // the library's command numbers, 0 to commands - 1
        std::vector<uint32_t> types; // the data type ids its units are known by
        int32_t typeSlots;
    };
    const Library libraries[] = {
        {"core",
         units::CoreLibrary(),
         rt::kCoreCommandCount,
         {rt::kTypeWindow, rt::kTypeMenu, units::kTypeButton, units::kTypeHyperLinker, units::kTypeCommonDialog},
         units::kCoreDataTypeCount},
        {"list",
         units::ListViewLibrary(),
         static_cast<int32_t>(units::ListViewCommand::SetFillColumn) + 1,
         {units::kTypeListView},
         5},
        {"drag and drop",
         units::DragDropLibrary(),
         static_cast<int32_t>(units::DragDropCommand::RegisterWindow) + 1,
         {units::kTypeDragDropObject},
         1},
        {"spreadsheet",
         office::ExcelLibrary(),
         office::kExcelCommandCount,
         {office::kTypeExcelApp, office::kTypeExcelWorkbooks},
         3},
    };
    for (const Library& library : libraries) {
        const rt::LibraryRecord& record = library.record;
        EXPECT_EQ(record.commandCount, library.commands) << library.name;
        EXPECT_EQ(record.dataTypeCount, library.typeSlots) << library.name;
        for (int32_t i = 0; i < record.commandCount; ++i)
            EXPECT_NE(record.commands[i], nullptr) << library.name << " command " << i;
        for (uint32_t type : library.types) {
            const uint32_t number = type & 0xFFFF;
            ASSERT_GE(number, 1u) << library.name;
            ASSERT_LE(number, static_cast<uint32_t>(record.dataTypeCount)) << library.name << " type " << number;
            EXPECT_FALSE(record.dataTypes[number - 1].empty()) << library.name << " type " << number;
        }
    }
}

} // namespace
} // namespace app_testing
