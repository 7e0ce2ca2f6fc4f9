/*
 * Implements the spreadsheet program unit on top of one engine application. A table of property
 * rows maps each property number either to an application setting or, for IsCreated, to whether
 * the unit holds an application, and the type descriptor is built once from that table.
 * createApplication drops any held application and event sink before connecting new ones, and
 * release disconnects the sink before dropping it. Property reads and writes look up their row,
 * then go through the automation guard, so an engine failure ends the access without effect.
 */
#include "office/ExcelApp.h"

#include "office/AutomationGuard.h"
#include "office/ExcelAppEvents.h"
#include "office/ExcelValue.h"
#include "runtime/PropertyTable.h"

#include <array>
#include <optional>

namespace office {
namespace {

using engine::AppSetting;

// What answers a property: an application setting, or (none) the unit itself.
struct AppServe {
    // Set for Version and IsCreated; changeProperty ignores writes to such rows.
    bool readOnly;
    // Empty only for IsCreated, which property answers from whether application_ is held.
    std::optional<AppSetting> setting;
};
using Row = rt::PropertyRow<AppServe>;
namespace K = rt::kind;

// Properties 8 to 22.
constexpr Row kRows[] = {
    {8, "Left", K::kNumber, {false, AppSetting::Left}},
    {9, "Top", K::kNumber, {false, AppSetting::Top}},
    {10, "Width", K::kNumber, {false, AppSetting::Width}},
    {11, "Height", K::kNumber, {false, AppSetting::Height}},
    {12, "Caption", K::kText, {false, AppSetting::Caption}},
    {13, "WindowState", K::kInteger, {false, AppSetting::WindowState}},
    {14, "Visible", K::kBool, {false, AppSetting::Visible}},
    {15, "AppFlag4BC", K::kBool, {false, AppSetting::Flag4BC}},
    {16, "Version", K::kText, {true, AppSetting::Version}},
    {17, "ActivePrinter", K::kText, {false, AppSetting::ActivePrinter}},
    {18, "DisplayFullScreen", K::kBool, {false, AppSetting::DisplayFullScreen}},
    {19, "StandardFont", K::kText, {false, AppSetting::StandardFont}},
    {20, "StandardFontSize", K::kInteger, {false, AppSetting::StandardFontSize}},
    {21, "Zoom", K::kInteger, {false, AppSetting::Zoom}},
    {22, "IsCreated", K::kBool, {true, std::nullopt}},
};

// Built at compile time from kRows, with one slot for each of the type's 23 properties.
constexpr std::array<rt::PropertyDescriptor, kExcelAppPropertyCount> kPropertyDescriptors =
    rt::PropertyDescriptors(kRows);

// Shifts the type's own property index by the common property count to reach the numbers used in
// kRows; an index with no row gives null.
const Row* Find(int32_t typeProperty) { return rt::FindProperty(kRows, rt::kCommonPropertyCount + typeProperty); }

} // namespace

const rt::DataTypeDescriptor& ExcelAppDescriptor() {
    // Built on the first call only; later calls return the same descriptor.
    static const rt::DataTypeDescriptor descriptor = [] {
        rt::DataTypeDescriptor d;
        d.name = "Excel\xB3\xCC\xD0\xF2"; // Excel程序
        d.englishName = "ExcelApp";
        d.flags = rt::typeflag::kWindowUnit | rt::typeflag::kFunctionUnit | rt::typeflag::kBuiltIn;
        d.propertyCount = kExcelAppPropertyCount;
        d.properties = kPropertyDescriptors.data();
        d.interfaceEntry = &rt::InterfaceEntryOf<rt::StandardOperations<ExcelApp>::kTable>;
        return d;
    }();
    return descriptor;
}

ExcelApp::ExcelApp(const rt::UnitCreateInfo& info) : rt::UnitObject(info, nullptr) {}

// Releasing here disconnects the sink, so the engine cannot raise events into a unit that no
// longer exists.
ExcelApp::~ExcelApp() { release(); }

// The sink is disconnected before either pointer is dropped, so the engine never keeps a pointer
// to a freed sink; other holders of the application keep it alive, but without events.
void ExcelApp::release() {
    if (application_)
        application_->setEventSink(nullptr);
    sink_.reset();
    application_.reset();
}

// Releases first, so that a failure leaves nothing held. The new application and sink are stored
// only after the sink is connected; if Create or the allocation throws, GuardedOr answers false
// and both members stay empty.
bool ExcelApp::createApplication() {
    release();
    return GuardedOr(false, [&] {
        auto application = engine::Application::Create();
        auto sink = std::make_shared<ExcelAppEvents>(*this);
        application->setEventSink(sink.get());
        application_ = std::move(application);
        sink_ = std::move(sink);
        return true;
    });
}

void ExcelApp::quitApplication() {
    if (!application_)
        return;
    // The engine raises WorkbookBeforeClose meanwhile; a handler may release the application.
    auto application = application_;
    // The error text that Guarded returns is dropped; the application stays held either way.
    Guarded([&] { Check(application->quit()); });
}

// Always answers 0. Unknown numbers, read-only rows, IsCreated and a unit holding no application
// all leave the application untouched.
int32_t ExcelApp::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    const Row* row = Find(typeProperty);
    if (!row || row->serve.readOnly || !row->serve.setting || !application_)
        return 0;
    const AppSetting setting = *row->serve.setting;
    Guarded([&] {
        // If the value cannot be converted, the guard ends the write and nothing is set.
        engine::PropertyValue given = FromUnit(value, ExcelKindOf(row->kind), BoolForm::Automation);
        // The font size goes to the application as a double.
        if (setting == AppSetting::StandardFontSize)
            given = static_cast<double>(std::get<int32_t>(given));
        Check(application_->set(setting, given));
    });
    return 0;
}

// IsCreated answers 1 or 0 even without an application; other settings answer NoValue when there
// is no application or when the engine read fails.
rt::PropertyValue ExcelApp::property(int32_t typeProperty) const {
    const Row* row = Find(typeProperty);
    if (!row)
        return NoValue();
    if (!row->serve.setting)
        return {application_ ? 1u : 0u, {}};
    if (!application_)
        return NoValue();
    const AppSetting setting = *row->serve.setting;
    return GuardedOr(NoValue(), [&] { return ToUnit(Take(application_->get(setting)), ExcelKindOf(row->kind)); });
}

} // namespace office
