#include "office/ExcelApp.h"

#include "office/AutomationGuard.h"
#include "office/ExcelAppEvents.h"
#include "office/ExcelValue.h"

#include <array>
#include <optional>

namespace office {
namespace {

using engine::AppSetting;

struct AppProperty {
    ExcelKind kind;
    bool readOnly;
    std::optional<AppSetting> setting; // none: answered by the unit itself
};

constexpr size_t kOwnPropertyCount = kExcelAppPropertyCount - rt::kCommonPropertyCount;

// Properties 8 to 22, in order.
constexpr std::array<AppProperty, kOwnPropertyCount> kAppProperties = {{
    {ExcelKind::Number, false, AppSetting::Left},
    {ExcelKind::Number, false, AppSetting::Top},
    {ExcelKind::Number, false, AppSetting::Width},
    {ExcelKind::Number, false, AppSetting::Height},
    {ExcelKind::Text, false, AppSetting::Caption},
    {ExcelKind::Integer, false, AppSetting::WindowState},
    {ExcelKind::Bool, false, AppSetting::Visible},
    {ExcelKind::Bool, false, AppSetting::Flag4BC},
    {ExcelKind::Text, true, AppSetting::Version},
    {ExcelKind::Text, false, AppSetting::ActivePrinter},
    {ExcelKind::Bool, false, AppSetting::DisplayFullScreen},
    {ExcelKind::Text, false, AppSetting::StandardFont},
    {ExcelKind::Integer, false, AppSetting::StandardFontSize},
    {ExcelKind::Integer, false, AppSetting::Zoom},
    {ExcelKind::Bool, true, std::nullopt}, // IsCreated
}};

constexpr auto kPropertyDescriptors = [] {
    std::array<rt::PropertyDescriptor, kOwnPropertyCount> own{};
    for (size_t i = 0; i < kOwnPropertyCount; ++i)
        own[i] = rt::MakeProperty(DescriptorKind(kAppProperties[i].kind));
    return rt::WithCommonProperties(own);
}();

const AppProperty* Find(int32_t typeProperty) {
    if (typeProperty < 0 || static_cast<size_t>(typeProperty) >= kOwnPropertyCount)
        return nullptr;
    return &kAppProperties[static_cast<size_t>(typeProperty)];
}

} // namespace

const rt::DataTypeDescriptor& ExcelAppDescriptor() {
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

ExcelApp::~ExcelApp() { release(); }

void ExcelApp::release() {
    if (application_)
        application_->setEventSink(nullptr);
    sink_.reset();
    application_.reset();
}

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
    Guarded([&] { Check(application->quit()); });
}

int32_t ExcelApp::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    const AppProperty* p = Find(typeProperty);
    if (!p || p->readOnly || !p->setting || !application_)
        return 0;
    Guarded([&] {
        engine::PropertyValue given = FromUnit(value, p->kind, BoolForm::Automation);
        // The font size goes to the application as a double.
        if (*p->setting == AppSetting::StandardFontSize)
            given = static_cast<double>(std::get<int32_t>(given));
        Check(application_->set(*p->setting, given));
    });
    return 0;
}

rt::PropertyValue ExcelApp::property(int32_t typeProperty) const {
    const AppProperty* p = Find(typeProperty);
    if (!p)
        return NoValue();
    if (!p->setting)
        return {application_ ? 1u : 0u, {}};
    if (!application_)
        return NoValue();
    return GuardedOr(NoValue(), [&] { return ToUnit(Take(application_->get(*p->setting)), p->kind); });
}

} // namespace office
