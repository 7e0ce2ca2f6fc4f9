/*
 * Checks the core library record that the runtime reads: its identity fields, the 51-slot data
 * type table with five filled slots, the order of the command table, and the notify callback's
 * answers. The last test starts the tool window program to show that the runtime resolves each
 * unit type through RuntimeNotify to the record's own slot and builds every unit as its concrete
 * class.
 */
#include "CoreUnitsProgram.h"

#include "units/Button.h"
#include "units/CommonDialog.h"
#include "units/CoreLibrary.h"
#include "units/HyperLinker.h"
#include "units/PopupMenu.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowCommands.h"
#include "runtime/window/WindowUnit.h"

#include <gtest/gtest.h>

#include <set>

namespace units {
namespace {

using namespace core_unit_tests;
using rt::CoreCommand;

// Indexes the command table by the enumerator's value, so these checks also pin down the order of
// CoreCommand.
rt::CommandEntry Command(CoreCommand c) { return kCoreCommands[static_cast<size_t>(c)]; }

TEST(CoreLibrary, RecordDeclaresTheSystemCoreLibrary) {
    const rt::LibraryRecord& record = CoreLibrary();
    EXPECT_EQ(record.signature, rt::kLibrarySignature);
    EXPECT_STREQ(record.identifier, "{94ADCF59-F648-4944-9194-BF88CF1F4EF6}");
    EXPECT_EQ(record.displayName, rt::Gbk("系统核心支持库"));
    EXPECT_EQ(record.majorVersion, 5);
    EXPECT_EQ(record.minorVersion, 3);
    EXPECT_EQ(record.buildNumber, 64);
    EXPECT_EQ(record.stateFlags, 0xC0000001u);
    EXPECT_EQ(record.dataTypeCount, 51);
    EXPECT_EQ(record.commandCount, 34);
    EXPECT_EQ(record.commands, kCoreCommands.data());
    EXPECT_EQ(record.notify, &CoreLibraryNotify);
}

TEST(CoreLibrary, FiveDataTypeSlotsAreFilledAndTheRestAreEmpty) {
    const rt::LibraryRecord& record = CoreLibrary();
    const std::pair<int, const char*> filled[] = {
        {1, "window"}, {3, "menu"}, {11, "Button"}, {29, "HyperLinker"}, {31, "CommonDlg"}};
    std::set<int> numbers;
    // Type numbers count from 1, so the slot for number n sits at index n - 1.
    for (auto [number, englishName] : filled) {
        const rt::DataTypeDescriptor& d = record.dataTypes[number - 1];
        EXPECT_STREQ(d.englishName, englishName) << number;
        EXPECT_TRUE(d.flags & rt::typeflag::kBuiltIn) << number;
        numbers.insert(number);
    }
    // The filled slots share the unit descriptors' own entry and property tables, so they are not
    // copies.
    EXPECT_EQ(record.dataTypes[10].interfaceEntry, kButtonDescriptor.interfaceEntry);
    EXPECT_EQ(record.dataTypes[28].properties, kHyperLinkerDescriptor.properties);
    EXPECT_EQ(record.dataTypes[30].propertyCount, 30);
    // Every number from 1 to 51 that is not listed above must be an empty slot.
    for (int number = 1; number <= 51; ++number) {
        if (!numbers.count(number)) {
            EXPECT_TRUE(record.dataTypes[number - 1].empty()) << number;
        }
    }
}

TEST(CoreLibrary, CommandTableFollowsTheCoreCommandOrder) {
    for (rt::CommandEntry entry : kCoreCommands)
        EXPECT_NE(entry, nullptr);
    EXPECT_EQ(Command(CoreCommand::TextLength), &rt::core::TextLength);
    EXPECT_EQ(Command(CoreCommand::BitwiseOr), &rt::core::BitwiseOr);
    EXPECT_EQ(Command(CoreCommand::SetClipboardText), &rt::core::SetClipboardText);
    EXPECT_EQ(Command(CoreCommand::GetUnitWindowHandle), &rt::core::GetUnitWindowHandle);
    EXPECT_EQ(Command(CoreCommand::ActivateUnitWindow), &rt::core::ActivateUnitWindow);
    EXPECT_EQ(Command(CoreCommand::ProcessEvents), &rt::core::ProcessEvents);
    EXPECT_EQ(Command(CoreCommand::ShowCommonDialog), &ShowCommonDialog);
    EXPECT_EQ(Command(CoreCommand::PopupMenu), &PopupMenu);

    rt::Text text = rt::Text::Copy(rt::Gbk("快递单号"));
    rt::Triplet arg = rt::Triplet::Text(text.get());
    // TextLength counts bytes: each of the four Chinese characters takes two bytes in GBK, so the
    // result is 8.
    EXPECT_EQ(rt::CallCoreCommand(Command(CoreCommand::TextLength), 1, &arg).asInt(), 8);
}

TEST(CoreLibrary, NotifyAnswersStartAndShutdownAndMinusOneOtherwise) {
    struct Case {
        int32_t code;
        intptr_t answer;
    };
    // Start and shutdown answer 0, and every other code, including 0, answers -1.
    const Case cases[] = {{rt::kNotifyStart, 0}, {rt::kNotifyShutdown, 0}, {0, -1}, {2, -1}, {7, -1}, {2008, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CoreLibraryNotify(c.code, 0, 0), c.answer) << c.code;
}

TEST(CoreLibrary, RuntimeFindsTheUnitTypesThroughTheRecord) {
    CoreUnitsProgram program;
    program.Start({ToolWindow()});
    const rt::LibraryRecord& record = CoreLibrary();
    // The low 16 bits of a type value give its 1-based slot number, so the runtime must return the
    // address of exactly that record entry.
    for (uint32_t type : {rt::kTypeWindow, rt::kTypeMenu, kTypeButton, kTypeHyperLinker, kTypeCommonDialog})
        EXPECT_EQ(rt::RuntimeNotify(rt::notify::kDataTypeDescriptor, type, 0),
                  reinterpret_cast<intptr_t>(&record.dataTypes[(type & 0xFFFF) - 1]))
            << std::hex << type;

    // Every unit of the tool's window is created from it.
    program.Load();
    EXPECT_NE(dynamic_cast<Button*>(program.unit(kStartButton)), nullptr);
    EXPECT_NE(dynamic_cast<HyperLinker*>(program.unit(kHyperLinker)), nullptr);
    EXPECT_NE(dynamic_cast<CommonDialog*>(program.unit(kCommonDialog)), nullptr);
    rt::Triplet dialog = rt::Triplet::Unit(kWindow, kCommonDialog, kTypeCommonDialog);
    // The dialog unit has a window handle even though its window is never shown.
    EXPECT_NE(rt::CallCoreCommand(Command(CoreCommand::GetUnitWindowHandle), 1, &dialog).asInt(), 0);
}

} // namespace
} // namespace units
