// The spreadsheet program unit: its application's life, its properties and
// the commands that act on it.

#include "testbed/ExcelProgram.h"

#include "office/ExcelAppEvents.h"
#include "office/ExcelLibrary.h"

#include <gtest/gtest.h>

namespace office::testing {

using namespace testbed;
namespace {

using P = ExcelAppProperty;

// Properties are keyed by their enum value as int32 in the p.flag, text, number and integer
// helpers.
constexpr int32_t Index(P p) { return static_cast<int32_t>(p); }

TEST(ExcelApp, CreateApplicationHoldsAnApplicationUntilTheNextOneReleasesIt) {
    ExcelProgram p;
    EXPECT_FALSE(p.flag(kAppUnit, Index(P::IsCreated)));
    ASSERT_TRUE(call::CreateApplication(p.app()));
    EXPECT_TRUE(p.flag(kAppUnit, Index(P::IsCreated)));
    std::shared_ptr<engine::Application> first = p.appUnit()->application();
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));

    // A second CreateApplication replaces the application the unit holds with a new one.
    ASSERT_TRUE(call::CreateApplication(p.app()));
    std::shared_ptr<engine::Application> second = p.appUnit()->application();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Released, not quit: its workbook is still open and the workbook unit can still use it.
    EXPECT_FALSE(first->hasQuit());
    EXPECT_EQ(first->workbookCount(), 1);
    // The workbook unit still points into the first application's workbook, so this write lands at
    // A1 of its sheet 1.
    p.setBook(ExcelWorkbooksProperty::RangeStart, "a1");
    p.setBook(ExcelWorkbooksProperty::RangeEnd, "a1");
    p.setBook(ExcelWorkbooksProperty::CellValue, "still here");
    EXPECT_EQ(first->workbook(1)->sheet(1)->value({0, 0}), engine::CellValue::Text("still here"));
    // Its events no longer reach the unit.
    p.calls.clear();
    (void)first->addWorkbook();
    // Events from the released application no longer reach p.calls.
    EXPECT_TRUE(p.calls.empty());
}

TEST(ExcelApp, PropertiesPassThroughInTheirKinds) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    // Each kind of property is written through its own setter and read back unchanged: doubles
    // (negative and fractional), texts (including Chinese), int32 values and flags.
    const std::pair<P, double> numbers[] = {{P::Left, 12.5}, {P::Top, -3.0}, {P::Width, 800.25}, {P::Height, 600.0}};
    for (auto [property, value] : numbers) {
        p.setNumber(kAppUnit, Index(property), value);
        EXPECT_EQ(p.number(kAppUnit, Index(property)), value) << Index(property);
    }
    const std::pair<P, const char*> texts[] = {
        {P::Caption, "快递查询"}, {P::ActivePrinter, "打印机 1"}, {P::StandardFont, "宋体"}};
    for (auto [property, value] : texts) {
        p.setText(kAppUnit, Index(property), value);
        EXPECT_EQ(p.text(kAppUnit, Index(property)), value) << Index(property);
    }
    const std::pair<P, int32_t> integers[] = {{P::WindowState, -4137}, {P::StandardFontSize, 14}};
    for (auto [property, value] : integers) {
        p.setInteger(kAppUnit, Index(property), value);
        EXPECT_EQ(p.integer(kAppUnit, Index(property)), value) << Index(property);
    }
    // Each flag is both set and cleared, so a getter stuck at one value fails.
    for (P property : {P::Visible, P::AppFlag4BC, P::DisplayFullScreen}) {
        p.setFlag(kAppUnit, Index(property), true);
        EXPECT_TRUE(p.flag(kAppUnit, Index(property))) << Index(property);
        p.setFlag(kAppUnit, Index(property), false);
        EXPECT_FALSE(p.flag(kAppUnit, Index(property))) << Index(property);
    }
    // The font size reached the application as a size of new workbooks.
    EXPECT_EQ(std::get<double>(p.appUnit()->application()->get(engine::AppSetting::StandardFontSize).value()), 14.0);
}

TEST(ExcelApp, ReadOnlyPropertiesIgnoreWrites) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    // Version is non-empty once an application exists. Writes to Version and to IsCreated leave
    // what they read unchanged, and the application is still held.
    std::string version = p.text(kAppUnit, Index(P::Version));
    EXPECT_FALSE(version.empty());
    p.setText(kAppUnit, Index(P::Version), "99.0");
    EXPECT_EQ(p.text(kAppUnit, Index(P::Version)), version);
    p.setFlag(kAppUnit, Index(P::IsCreated), false);
    EXPECT_TRUE(p.flag(kAppUnit, Index(P::IsCreated)));
    EXPECT_NE(p.appUnit()->application(), nullptr);
}

TEST(ExcelApp, WithoutAnApplicationWritesDoNothingAndReadsAnswerNothing) {
    ExcelProgram p;
    // Writes made before CreateApplication are dropped, not stored: after creation the caption is
    // not the early text and Left still reads 0.
    p.setText(kAppUnit, Index(P::Caption), "早写的标题");
    p.setNumber(kAppUnit, Index(P::Left), 40);
    EXPECT_EQ(p.text(kAppUnit, Index(P::Caption)), "");
    EXPECT_EQ(p.number(kAppUnit, Index(P::Left)), 0.0);
    EXPECT_EQ(p.text(kAppUnit, Index(P::Version)), "");
    call::QuitApplication(p.app()); // nothing to quit

    ASSERT_TRUE(call::CreateApplication(p.app()));
    EXPECT_NE(p.text(kAppUnit, Index(P::Caption)), "早写的标题");
    EXPECT_EQ(p.number(kAppUnit, Index(P::Left)), 0.0);
}

TEST(ExcelApp, ValuesTheApplicationRefusesAreDropped) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    const int32_t state = p.integer(kAppUnit, Index(P::WindowState));
    // A window state of 5 is refused and the earlier state stays. A font size of 0 is refused, and
    // 11 is read back.
    p.setInteger(kAppUnit, Index(P::WindowState), 5);
    EXPECT_EQ(p.integer(kAppUnit, Index(P::WindowState)), state);
    p.setInteger(kAppUnit, Index(P::StandardFontSize), 0);
    EXPECT_EQ(p.integer(kAppUnit, Index(P::StandardFontSize)), 11);

    // The zoom belongs to the active window: none before a workbook is open.
    p.setInteger(kAppUnit, Index(P::Zoom), 150);
    EXPECT_EQ(p.integer(kAppUnit, Index(P::Zoom)), 0);
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    p.setInteger(kAppUnit, Index(P::Zoom), 150);
    EXPECT_EQ(p.integer(kAppUnit, Index(P::Zoom)), 150);
    // A zoom of 5000 is refused, so the 150 written before stays.
    p.setInteger(kAppUnit, Index(P::Zoom), 5000);
    EXPECT_EQ(p.integer(kAppUnit, Index(P::Zoom)), 150);
}

TEST(ExcelApp, QuitClosesTheWorkbooksAndKeepsTheApplicationHeld) {
    ExcelProgram p;
    ASSERT_TRUE(call::CreateApplication(p.app()));
    ASSERT_TRUE(call::NewWorkbook(p.books(), p.app()));
    std::shared_ptr<engine::Workbook> book = p.appUnit()->application()->workbook(1);
    p.calls.clear();

    // Quit closes each open workbook, raising BeforeClose then Deactivate for the one here.
    // IsCreated stays true, and the unit keeps holding the application that quit.
    call::QuitApplication(p.app());
    EXPECT_TRUE(p.flag(kAppUnit, Index(P::IsCreated)));
    EXPECT_TRUE(p.appUnit()->application()->hasQuit());
    EXPECT_TRUE(book->isClosed());
    EXPECT_EQ(p.events(), (std::vector<int32_t>{static_cast<int32_t>(ExcelAppEvent::WorkbookBeforeClose),
                                                static_cast<int32_t>(ExcelAppEvent::WorkbookDeactivate)}));
}

} // namespace
} // namespace office::testing
