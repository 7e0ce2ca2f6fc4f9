/*
 * Builds and runs a small program for the core unit tests. ToolWindow describes a window template
 * with a common dialog, buttons, a menu and a hyperlink unit, all named in GBK. Start serialises
 * the template and hands it, the handler table and the core library to InitRuntime, and Load opens
 * the startup window and waits for it to become active. Each event handler records its index and
 * source unit in the current program's calls, which lets tests count how often a handler ran. Free
 * functions read and write unit properties on kWindow.
 */
#include "CoreUnitsProgram.h"

#include "units/ButtonData.h"
#include "units/CoreLibrary.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/WindowGates.h"

#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace core_unit_tests {
namespace {

// The application lives for the whole test run and goes before the process's own
// exit handlers, which Qt's globals do not survive.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // An application that already exists in the process is reused. Only an application made here
    // is owned by app_ and destroyed in TearDown.
    QApplication& app() {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return *existing;
        app_ = std::make_unique<QApplication>(argc_, argv_);
        return *app_;
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[12] = "units_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

ApplicationEnvironment* const environment =
    static_cast<ApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new ApplicationEnvironment));

// Points at the program being constructed last, which is how the handlers below find where to
// record calls. The destructor clears it.
CoreUnitsProgram* current = nullptr;

template <size_t I> std::optional<int64_t> Handler(std::span<const uint64_t>) {
    CoreUnitsProgram& p = CoreUnitsProgram::Current();
    p.calls.push_back({static_cast<int32_t>(I), rt::QtWindowSystem::Get().events().sourceUnit()});
    return std::nullopt;
}
// Expands the index sequence into one function pointer per handler, giving kHandlerCount distinct
// entries at compile time.
template <size_t... I> constexpr std::array<rt::EventHandler, sizeof...(I)> Handlers(std::index_sequence<I...>) {
    return {&Handler<I>...};
}
constexpr auto kHandlers = Handlers(std::make_index_sequence<kHandlerCount>());

rt::TemplateRecord UnitRecord(uint32_t id, uint32_t type, const char* nameUtf8, QRect geometry, uint32_t flags,
                              std::vector<rt::EventBinding> events, std::vector<std::byte> typeData) {
    rt::UnitRecord r;
    r.dataType = type;
    r.name = rt::Gbk(nameUtf8);
    r.left = geometry.left();
    r.top = geometry.top();
    r.width = geometry.width();
    r.height = geometry.height();
    // The mouse pointer field is four zero bytes.
    r.mousePointer.assign(4, std::byte{0});
    r.flags = flags;
    r.events = std::move(events);
    r.typeData = std::move(typeData);
    return {id, r};
}

// Buttons differ only in their left edge. They share top 3 and size 142×32, are visible and tab
// stops, and carry a caption serialised through ButtonData.
rt::TemplateRecord ButtonRecord(uint32_t id, const char* nameUtf8, int32_t left, const char* captionUtf8,
                                std::vector<rt::EventBinding> events) {
    units::ButtonData data;
    data.caption = rt::Gbk(captionUtf8);
    return UnitRecord(id, units::kTypeButton, nameUtf8, {left, 3, 142, 32}, rt::kUnitVisible | rt::kUnitTabStop,
                      std::move(events), units::WriteButtonData(data));
}

} // namespace

// Handler is an index into the handler table, or kNoHandler when choosing the item runs nothing.
rt::TemplateRecord MenuRecord(uint32_t id, int32_t level, const char* captionUtf8, uint32_t flags, int32_t handler,
                              int32_t shortcut) {
    rt::MenuItemRecord m;
    m.level = level;
    m.caption = rt::Gbk(captionUtf8);
    m.flags = flags;
    m.handlerOffset = handler;
    m.shortcut = shortcut;
    return {id, m};
}

// The hyperlink unit takes `hyperLinkerData` unchanged. The dialog's type data is empty, so it
// starts with the defaults that ReadCommonDialogData gives for an empty block.
rt::TemplateWindow ToolWindow(std::vector<std::byte> hyperLinkerData) {
    rt::WindowTypeData type;
    type.title = rt::Gbk("批量快递查询");
    rt::UnitRecord window;
    window.dataType = rt::kTypeWindow;
    window.left = 50;
    window.top = 50;
    window.width = 774;
    window.height = 457;
    window.mousePointer.assign(4, std::byte{0});
    window.flags = rt::kUnitVisible;
    window.typeData = rt::WriteWindowTypeData(type);

    rt::TemplateWindow w;
    w.id = kWindow;
    // Each event binding pairs an event index with a handler number from kHandlers. The start
    // button binds three events.
    w.records = {
        {rt::kWindowRecordId, window},
        UnitRecord(kCommonDialog, units::kTypeCommonDialog, "通用对话框1", {688, 304, 26, 26}, 0, {}, {}),
        ButtonRecord(kTextExportButton, "按钮1_导出txt", 464, "导出查询记录（txt）", {{0, kTextExportClicked}}),
        MenuRecord(kParcelMenu, 0, "快递", rt::kMenuItemHidden, rt::kNoHandler),
        MenuRecord(kMenuItems[0], 1, "复制快递单号", 0, kFirstMenuItemSelected),
        MenuRecord(kMenuItems[1], 1, "复制快递信息", 0, kFirstMenuItemSelected + 1),
        MenuRecord(kMenuItems[2], 1, "复制快递公司", 0, kFirstMenuItemSelected + 2),
        MenuRecord(kMenuItems[3], 1, "复制单号 和 信息", 0, kFirstMenuItemSelected + 3),
        MenuRecord(kMenuItems[4], 1, "复制单号 信息 和 公司", 0, kFirstMenuItemSelected + 4),
        UnitRecord(kHyperLinker, units::kTypeHyperLinker, "超级链接框1", {621, 11, 135, 15}, rt::kUnitVisible, {},
                   std::move(hyperLinkerData)),
        ButtonRecord(kStopButton, "按钮1_停止", 158, "停止查询", {{0, kStopClicked}}),
        ButtonRecord(kStartButton, "按钮1_开始", 6, "开始查询",
                     {{0, kStartClicked}, {-7, kStartFocusGained}, {-8, kStartFocusLost}}),
    };
    return w;
}

// The application must exist before the runtime is made.
CoreUnitsProgram::CoreUnitsProgram() {
    environment->app();
    runtime_ = std::make_unique<testbed::WindowRuntime>();
    current = this;
}

// The runtime goes first, while `current` still points here, so handlers run during teardown can
// still record calls.
CoreUnitsProgram::~CoreUnitsProgram() {
    runtime_.reset();
    current = nullptr;
}

CoreUnitsProgram& CoreUnitsProgram::Current() { return *current; }

// bytes_ and libraries_ are members because program_ keeps raw pointers into them, and they must
// stay alive while the runtime uses program_.
void CoreUnitsProgram::Start(std::vector<rt::TemplateWindow> windows) {
    rt::WindowTemplate model;
    model.windows = std::move(windows);
    bytes_ = rt::WriteWindowTemplate(model);
    libraries_ = {&units::CoreLibrary()};
    program_.handlers = kHandlers.data();
    program_.handlerCount = kHandlers.size();
    program_.templateData = bytes_.data();
    program_.templateSize = static_cast<uint32_t>(bytes_.size());
    program_.libraryCount = static_cast<uint32_t>(libraries_.size());
    program_.libraries = libraries_.data();
    rt::InitRuntime(program_);
}

// Needs Start first. The ASSERTs end this function early if the window is not found or does not
// become active.
void CoreUnitsProgram::Load() {
    rt::LoadStartupWindow(kWindow);
    QWidget* window = topLevel();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == window; }));
}

QWidget* CoreUnitsProgram::topLevel() {
    // Answers null when the window is not loaded.
    rt::LoadedWindow* live = runtime_->system().windows().loaded(kWindow);
    return live ? live->topLevel() : nullptr;
}

int CoreUnitsProgram::count(int32_t handler) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const HandlerCall& c) { return c.handler == handler; }));
}

void SetWord(uint32_t unitId, int32_t property, int64_t value) {
    // Only the low 32 bits of `value` reach the unit.
    rt::SetUnitProperty(kWindow, unitId, property, -1, static_cast<uint32_t>(value));
}

void SetText(uint32_t unitId, int32_t property, const std::string& gbk) {
    // The GBK bytes are copied into a runtime text block, and the property receives that block's
    // address.
    rt::Text text = rt::Text::Copy(gbk);
    rt::SetUnitProperty(kWindow, unitId, property, -1, reinterpret_cast<uintptr_t>(text.get()));
}

void SetBytes(uint32_t unitId, int32_t property, const std::string& bytes) {
    rt::ByteSet block = rt::ByteSet::Copy(bytes);
    rt::SetUnitProperty(kWindow, unitId, property, -1, reinterpret_cast<uintptr_t>(block.get()));
}

uint32_t GetWord(uint32_t unitId, int32_t property) {
    return static_cast<uint32_t>(rt::GetUnitProperty(kWindow, unitId, property, -1));
}

std::string GetText(uint32_t unitId, int32_t property) {
    // The gate hands back a text block. Adopt takes it over before its bytes are copied into the
    // returned string.
    auto* block = reinterpret_cast<char*>(static_cast<uintptr_t>(rt::GetUnitProperty(kWindow, unitId, property, -1)));
    return rt::Text::Adopt(block).str();
}

std::string GetBytes(uint32_t unitId, int32_t property) {
    auto* block = reinterpret_cast<void*>(static_cast<uintptr_t>(rt::GetUnitProperty(kWindow, unitId, property, -1)));
    return std::string(rt::ByteSet::Adopt(block).view());
}

// Makes a detached unit with no parent, size 100×30, window kWindow and the fixed unit id
// 0x16010100. Answers null when the type has no create operation.
std::unique_ptr<rt::UnitObject> CreateUnit(const rt::DataTypeDescriptor& type, std::span<const std::byte> typeData,
                                           uint32_t style) {
    environment->app();
    auto create = rt::FindOperation<rt::op::Create>(&type, rt::op::kCreate);
    if (!create)
        return nullptr;
    rt::UnitCreateInfo info;
    info.typeData = typeData;
    info.style = style;
    info.width = 100;
    info.height = 30;
    info.windowId = kWindow;
    info.unitId = 0x16010100;
    return std::unique_ptr<rt::UnitObject>(create(info));
}

} // namespace core_unit_tests
