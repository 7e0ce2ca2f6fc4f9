/*
 * Tests the office engine's Application: creating and looking up workbooks, the order of events
 * sent to its event sink, cancelling through the "before" events, lifetimes when the application
 * or a workbook is released early, and the checking of application settings. Each test gets a
 * fresh Application whose sink is a Recorder. The Recorder logs each event as a line of text and
 * can cancel saves or closes, or run a callback from inside a save. Most tests then compare those
 * lines, or the workbook state, with what the calls should have caused.
 */
#include "WorkbookReader.h"

#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"

#include <gtest/gtest.h>

#include <functional>

namespace office::engine {
namespace {

using testing::TempDir;

// Records every event as a line and can answer the "before" events.
class Recorder : public ApplicationEvents {
public:
    // One entry per event in arrival order, for example "before save Book2 with dialog" when the
    // save asks for a dialog.
    std::vector<std::string> lines;
    // Handed back as the cancel flag of before-save; a test sets it before the call it means to
    // cancel.
    bool cancelSave = false;
    // Handed back as the cancel flag of before-close, which also decides whether closeWorkbooks
    // and quit go through.
    bool cancelClose = false;
    // Runs after the before-save line is logged and cancel is set, so a test can act from inside
    // the event, for example by releasing the application.
    std::function<void()> duringSave;

    void workbookActivate(const std::shared_ptr<Workbook>& b) override { lines.push_back("activate " + b->name()); }
    void workbookDeactivate(const std::shared_ptr<Workbook>& b) override { lines.push_back("deactivate " + b->name()); }
    void workbookBeforeClose(const std::shared_ptr<Workbook>& b, bool& cancel) override {
        lines.push_back("before close " + b->name());
        cancel = cancelClose;
    }
    void workbookBeforeSave(const std::shared_ptr<Workbook>& b, bool saveAsUi, bool& cancel) override {
        lines.push_back("before save " + b->name() + (saveAsUi ? " with dialog" : ""));
        cancel = cancelSave;
        if (duringSave)
            duringSave();
    }
    void workbookNewSheet(const std::shared_ptr<Workbook>& b, const std::shared_ptr<Worksheet>& s) override {
        lines.push_back("new sheet " + s->name() + " in " + b->name());
    }
    void sheetActivate(const std::shared_ptr<Worksheet>& s) override { lines.push_back("sheet activate " + s->name()); }
    void sheetDeactivate(const std::shared_ptr<Worksheet>& s) override {
        lines.push_back("sheet deactivate " + s->name());
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    // The sink is set before any workbook exists, so the first addWorkbook's activate event is
    // recorded. The member initialisers have already created app by this point.
    void SetUp() override { app->setEventSink(&events); }

    std::shared_ptr<Application> app = Application::Create();
    Recorder events;
    TempDir dir;
};

TEST_F(ApplicationTest, NewWorkbookHasOneActiveSheet) {
    auto book = app->addWorkbook();
    ASSERT_TRUE(book);
    // addWorkbook returns a result that converts to bool and dereferences to the workbook; the
    // tests below rely on both.
    EXPECT_EQ((*book)->sheetCount(), 1);
    EXPECT_EQ((*book)->activeSheet()->name(), "Sheet1");
    EXPECT_EQ((*book)->activeSheet()->index(), 1);
    EXPECT_EQ(app->activeWorkbook(), *book);
    // Workbook and sheet lookups are one-based: 1 is the first, while 0 and any index past the end
    // give nullptr.
    EXPECT_EQ(app->workbook(1), *book);
    EXPECT_EQ(app->workbook(2), nullptr);
    EXPECT_EQ((*book)->sheet(0), nullptr);
}

TEST_F(ApplicationTest, EventsFollowTheWorkbooksLife) {
    auto first = *app->addWorkbook();
    auto second = *app->addWorkbook();
    ASSERT_TRUE(second->addSheet());
    ASSERT_TRUE(second->saveAs((dir / "saved.xlsx").string()));
    ASSERT_TRUE(second->close());
    // Adding Book2 deactivates Book1 first. saveAs renames the book after its file, so the close
    // events say saved.xlsx. Closing the active book activates Book1 again.
    EXPECT_EQ(events.lines, (std::vector<std::string>{
                                "activate Book1",
                                "deactivate Book1",
                                "activate Book2",
                                "new sheet Sheet2 in Book2",
                                "sheet deactivate Sheet1",
                                "sheet activate Sheet2",
                                "before save Book2",
                                "before close saved.xlsx",
                                "deactivate saved.xlsx",
                                "activate Book1",
                            }));
    EXPECT_EQ(app->workbookCount(), 1);
    EXPECT_EQ(app->activeWorkbook(), first);
}

// A cancelled save must keep the old content and leave fullName empty, because the book was never
// saved anywhere.
TEST_F(ApplicationTest, CancelledSaveWritesNothing) {
    auto book = *app->addWorkbook();
    std::filesystem::path file = dir / "kept.xls";
    testing::WriteFile(file, "older content");
    events.cancelSave = true;
    Status saved = book->saveAs(file.string());
    EXPECT_TRUE(saved.cancelled()) << saved.message();
    EXPECT_EQ(testing::ReadFile(file), "older content");
    // The folder still holds only kept.xls, so nothing temporary was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(book->fullName(), "");
}

// One cancelled close also cancels closeWorkbooks and quit, and the book stays usable. Once the
// cancelling stops, quit closes every book and addWorkbook then fails.
TEST_F(ApplicationTest, CancelledCloseKeepsTheWorkbookOpenAndStopsQuit) {
    auto book = *app->addWorkbook();
    events.cancelClose = true;
    EXPECT_TRUE(book->close().cancelled());
    EXPECT_TRUE(app->closeWorkbooks().cancelled());
    EXPECT_TRUE(app->quit().cancelled());
    EXPECT_FALSE(app->hasQuit());
    EXPECT_FALSE(book->isClosed());
    EXPECT_TRUE(book->sheet(1)->range("A1")->setText("still open"));

    events.cancelClose = false;
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->hasQuit());
    EXPECT_TRUE(book->isClosed());
    EXPECT_EQ(app->workbookCount(), 0);
    EXPECT_FALSE(app->addWorkbook()) << "no workbook after quitting";
}

// The handler resets the test's pointer to the application in the middle of the save; the save
// must still finish and write the file.
TEST_F(ApplicationTest, HandlerMayReleaseTheApplicationDuringAnEvent) {
    auto book = *app->addWorkbook();
    events.duringSave = [&] { app.reset(); };
    std::filesystem::path file = dir / "released.xlsx";
    EXPECT_TRUE(book->saveAs(file.string()));
    EXPECT_EQ(app, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The workbook outlives its application: it still works, raising nothing.
    size_t before = events.lines.size();
    // With the application gone, the workbook keeps working but sends no events, so the Recorder's
    // line count stays at before.
    EXPECT_TRUE(book->addSheet());
    EXPECT_TRUE(book->close());
    EXPECT_EQ(events.lines.size(), before);
}

// The sheet is held past the scope of the workbook pointer and past the application's reset;
// sheet->workbook() must still answer.
TEST_F(ApplicationTest, HeldSheetKeepsItsWorkbookAlive) {
    std::shared_ptr<Worksheet> sheet;
    {
        auto book = *app->addWorkbook();
        sheet = book->sheet(1);
        ASSERT_TRUE(book->close());
    }
    app.reset();
    EXPECT_EQ(sheet->name(), "Sheet1");
    EXPECT_TRUE(sheet->workbook().isClosed());
}

TEST_F(ApplicationTest, SettingsAreCheckedAndKept) {
    struct Case {
        AppSetting setting;
        PropertyValue value;
        bool accepted;
    };
    // Each case must be accepted or refused as listed. A refused value leaves the previous one, so
    // Caption keeps "快递" after 3.0 is refused, and StandardFont keeps "宋体" when the empty string
    // is refused.
    const Case cases[] = {
        {AppSetting::Left, 12.5, true},
        {AppSetting::Caption, std::string("快递"), true},
        {AppSetting::Caption, 3.0, false},
        {AppSetting::WindowState, int32_t(-4137), true},
        {AppSetting::WindowState, int32_t(2), false},
        {AppSetting::Visible, true, true},
        {AppSetting::Flag4BC, true, true},
        {AppSetting::Version, std::string("2.0"), false},
        {AppSetting::StandardFont, std::string("宋体"), true},
        {AppSetting::StandardFont, std::string(), false},
        {AppSetting::StandardFontSize, 12.0, true},
        {AppSetting::StandardFontSize, 0.0, false},
        {AppSetting::Zoom, int32_t(150), false}, // no workbook, no window to zoom
    };
    for (const Case& c : cases) {
        auto before = app->get(c.setting);
        Status status = app->set(c.setting, c.value);
        EXPECT_EQ(status.ok(), c.accepted) << static_cast<int>(c.setting) << ": " << status.message();
        auto after = app->get(c.setting);
        // set must not change whether get succeeds, so a setting that could not be read before
        // stays unreadable.
        EXPECT_EQ(after.ok(), before.ok());
        if (after) {
            EXPECT_EQ(*after, c.accepted ? c.value : *before) << static_cast<int>(c.setting);
        }
    }

    // The standard font and size accepted above become the default style of a new workbook's
    // cells.
    auto book = *app->addWorkbook();
    EXPECT_EQ(*book->sheet(1)->range("A1")->style(StyleField::FontName), PropertyValue(std::string("宋体")));
    EXPECT_EQ(*book->sheet(1)->range("A1")->style(StyleField::FontSize), PropertyValue(12.0));
    // Once a workbook is open, Zoom applies to the active sheet: 150 is accepted here, where it
    // was refused earlier, and 5 is refused.
    EXPECT_TRUE(app->set(AppSetting::Zoom, int32_t(150)));
    EXPECT_EQ(book->activeSheet()->zoom(), 150);
    EXPECT_FALSE(app->set(AppSetting::Zoom, int32_t(5)));
}

} // namespace
} // namespace office::engine
