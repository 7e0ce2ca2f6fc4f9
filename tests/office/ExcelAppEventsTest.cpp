// The program unit's events: raised with the typed event record, object
// arguments that reach the engine objects, and Cancel flags that call the
// operation off.

#include "WorkbookReader.h"
#include "testbed/ExcelProgram.h"

#include "office/ExcelAppEvents.h"
#include "office/ExcelLibrary.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace office::testing {

using namespace testbed;
namespace {

// Events are keyed in p.script and p.events() by their enum value as int32.
constexpr int32_t Index(ExcelAppEvent e) { return static_cast<int32_t>(e); }

// A handler that stores true in the Cancel flag passed by address in slot `slot`.
Script Cancelling(size_t slot) {
    // Treats the argument in the given slot as the address of an int32 flag and writes 1 into it.
    // It returns no value for the event.
    return [slot](std::span<const uint64_t> args) -> std::optional<int64_t> {
        *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(args[slot])) = 1;
        return std::nullopt;
    };
}

TEST(ExcelAppEvents, WorkbookActivateCarriesTheNewWorkbook) {
    ExcelProgram p;
    const engine::Workbook* seen = nullptr;
    // The single argument is a handle that EventObjectOf turns back into the event record. Its
    // workbook must be the one that owns the workbook unit's sheet.
    p.script[Index(ExcelAppEvent::WorkbookActivate)] = [&](std::span<const uint64_t> args) {
        EXPECT_EQ(args.size(), 1u);
        const ExcelEventObject* object = EventObjectOf(args[0]);
        EXPECT_NE(object, nullptr);
        seen = object ? object->workbook.get() : nullptr;
        return std::optional<int64_t>();
    };
    ASSERT_TRUE(call::CreateApplication(p.app()));
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    EXPECT_EQ(p.events(), std::vector<int32_t>{Index(ExcelAppEvent::WorkbookActivate)});
    ASSERT_NE(p.booksUnit()->worksheet(), nullptr);
    EXPECT_EQ(seen, &p.booksUnit()->worksheet()->workbook());
}

TEST(ExcelAppEvents, WorkbookNewSheetCarriesTheWorkbookAndTheSheet) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    std::string sheetName;
    const engine::Workbook* book = nullptr;
    p.script[Index(ExcelAppEvent::WorkbookNewSheet)] = [&](std::span<const uint64_t> args) {
        EXPECT_EQ(args.size(), 2u);
        book = EventObjectOf(args[0])->workbook.get();
        sheetName = EventObjectOf(args[1])->sheet->name();
        return std::optional<int64_t>();
    };
    p.calls.clear();
    // No command of the units adds a sheet; the engine's own call has the moment.
    ASSERT_TRUE(p.appUnit()->application()->activeWorkbook()->addSheet());
    // One added sheet raises three events in this order: NewSheet, then deactivation of the old
    // sheet, then activation of the new one.
    EXPECT_EQ(p.events(),
              (std::vector<int32_t>{Index(ExcelAppEvent::WorkbookNewSheet), Index(ExcelAppEvent::SheetDeactivate),
                                    Index(ExcelAppEvent::SheetActivate)}));
    EXPECT_EQ(book, &p.booksUnit()->worksheet()->workbook());
    // The second sheet is named Sheet2, after the default Sheet1.
    EXPECT_EQ(sheetName, "Sheet2");
}

TEST(ExcelAppEvents, TheCancelFlagOfBeforeSaveCancelsTheSave) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        ExcelProgram p;
        TempDir dir;
        if (cancel)
            p.script[Index(ExcelAppEvent::WorkbookBeforeSave)] = Cancelling(2);
        ASSERT_TRUE(call::CreateApplication(p.app()));
        ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
        // Clearing drops the events raised while creating the application and workbook, so only
        // the save's events are counted.
        p.calls.clear();

        const std::filesystem::path file = dir / "records.xlsx";
        call::SaveSheetAs(p.books(), file.c_str());
        ASSERT_EQ(p.calls.size(), 1u);
        EXPECT_EQ(p.calls[0].event, Index(ExcelAppEvent::WorkbookBeforeSave));
        ASSERT_EQ(p.calls[0].args.size(), 3u);
        EXPECT_EQ(p.calls[0].args[1], 0u); // SaveAsUI: no dialog
        // A cancelled save writes no file and leaves an error that mentions "cancelled". A save
        // that is not cancelled leaves an empty error.
        EXPECT_EQ(std::filesystem::exists(file), !cancel);
        std::string error = LastSaveError(p.books());
        EXPECT_EQ(error.empty(), !cancel) << error;
        if (cancel) {
            EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
        }
    }
}

TEST(ExcelAppEvents, TheCancelFlagOfBeforeCloseKeepsTheWorkbookOpen) {
    ExcelProgram p;
    // In BeforeClose the Cancel flag sits in slot 1.
    p.script[Index(ExcelAppEvent::WorkbookBeforeClose)] = Cancelling(1);
    ASSERT_TRUE(call::CreateApplication(p.app()));
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    call::CloseWorkbooks(p.books());
    EXPECT_EQ(p.appUnit()->application()->workbookCount(), 1);
    EXPECT_FALSE(p.appUnit()->application()->workbook(1)->isClosed());

    // With the handler removed, the second close goes through and the count drops to 0.
    p.script[Index(ExcelAppEvent::WorkbookBeforeClose)] = nullptr;
    call::CloseWorkbooks(p.books());
    EXPECT_EQ(p.appUnit()->application()->workbookCount(), 0);
}

TEST(ExcelAppEvents, AHandlerMayReplaceTheApplicationWhileItsEventRuns) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    std::shared_ptr<engine::Application> first = p.appUnit()->application();
    // The handler clears itself so it runs only once, then creates a second application while the
    // first one's event is still running.
    p.script[Index(ExcelAppEvent::WorkbookActivate)] = [&](std::span<const uint64_t>) {
        p.script[Index(ExcelAppEvent::WorkbookActivate)] = nullptr;
        EXPECT_TRUE(call::CreateApplication(p.app()));
        return std::optional<int64_t>();
    };
    EXPECT_TRUE(call::NewWorkbook(p.books(), p.app()));
    // The workbook unit finished opening in the application it started with.
    ASSERT_NE(p.booksUnit()->worksheet(), nullptr);
    // The new workbook belongs to the first application, while the application unit now holds the
    // second.
    EXPECT_EQ(&p.booksUnit()->worksheet()->workbook(), first->workbook(1).get());
    EXPECT_NE(p.appUnit()->application(), first);
}

TEST(ExcelAppEvents, NoEventIsRaisedOnceTheUnitsWindowIsGone) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    std::shared_ptr<engine::Application> app = p.appUnit()->application();
    // Once the window is destroyed, nothing reaches p.calls, although the application lives on
    // through the local shared_ptr.
    p.destroyWindow();
    p.calls.clear();
    ASSERT_TRUE(app->addWorkbook());
    EXPECT_TRUE(p.calls.empty());
    // The unit's end releases the application; what still holds it works on, silently.
    rt::QtWindowSystem::Get().CollectGarbage();
    // After garbage collection the application's event sink is null, and adding a workbook still
    // succeeds.
    EXPECT_EQ(app->eventSink(), nullptr);
    ASSERT_TRUE(app->addWorkbook());
    EXPECT_TRUE(p.calls.empty());
}

} // namespace
} // namespace office::testing
