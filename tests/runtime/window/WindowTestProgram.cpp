/*
 * Provides the test harness: one shared QApplication, a compile-time table of kHandlerCount
 * handlers, and helpers that build template records. WindowTestProgram sets g_current on
 * construction so that the stateless handlers can reach it. Start then writes the windows to
 * template bytes and calls InitRuntime with those bytes, the handler table and the libraries. Each
 * handler logs its call under a mutex and then runs the matching script entry. Only one program
 * should exist at a time, and it must be built before Start and before any load.
 */
#include "WindowTestProgram.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "support/SpinUntil.h"

#include <QApplication>

#include <utility>

namespace window_tests {
namespace {

// Set by the constructor and cleared by the destructor. Current() dereferences it without a check,
// so handlers may only run while a program exists.
WindowTestProgram* g_current = nullptr;

// Built on first use and shared by all tests. argc and argv are static because QApplication
// requires them to stay valid for its whole lifetime.
QApplication& Application() {
    static int argc = 1;
    static char name[] = "runtime_window_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static destructors run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The offset is a template parameter, so every entry is a plain function pointer with no state.
// The call is logged before the script runs, and an empty script yields nullopt.
template <size_t I> std::optional<int64_t> Handler(std::span<const uint64_t> args) {
    WindowTestProgram& p = WindowTestProgram::Current();
    p.Record(static_cast<int32_t>(I), args);
    return p.script[I] ? p.script[I](args) : std::nullopt;
}

// Expands to &Handler<0> through &Handler<kHandlerCount - 1>, so offset i in a binding calls
// Handler<i>.
template <size_t... I> constexpr std::array<rt::EventHandler, sizeof...(I)> Handlers(std::index_sequence<I...>) {
    return {&Handler<I>...};
}
constexpr auto kHandlers = Handlers(std::make_index_sequence<kHandlerCount>());

} // namespace

// Every window record is visible, has a four-byte zero mouse pointer and carries the serialized
// window data. It always uses kWindowRecordId as its id.
rt::TemplateRecord WindowRecord(const rt::WindowTypeData& data, int32_t left, int32_t top, int32_t width,
                                int32_t height, std::vector<rt::EventBinding> events) {
    rt::UnitRecord r;
    r.dataType = rt::kTypeWindow;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    // Four zero bytes are used as the unit's mouse pointer data.
    r.mousePointer.assign(4, std::byte{0});
    r.flags = rt::kUnitVisible;
    r.events = std::move(events);
    r.typeData = rt::WriteWindowTypeData(data);
    return {rt::kWindowRecordId, r};
}

rt::TemplateRecord ProbeRecord(uint32_t id, uint32_t type, Geometry g, uint32_t flags,
                               std::vector<rt::EventBinding> events, std::vector<std::byte> typeData) {
    rt::UnitRecord r;
    r.dataType = type;
    r.name = "probe";
    r.left = g.left;
    r.top = g.top;
    r.width = g.width;
    r.height = g.height;
    r.mousePointer.assign(4, std::byte{0});
    r.flags = flags;
    r.events = std::move(events);
    r.typeData = std::move(typeData);
    return {id, r};
}

rt::TemplateRecord MenuRecord(uint32_t id, int32_t level, std::string_view captionUtf8, uint32_t flags, int32_t handler,
                              int32_t shortcut) {
    rt::MenuItemRecord m;
    m.level = level;
    m.caption = rt::Utf8ToGbk(captionUtf8);
    m.flags = flags;
    m.handlerOffset = handler;
    m.shortcut = shortcut;
    return {id, m};
}

rt::TemplateWindow Window(uint32_t id, std::vector<rt::TemplateRecord> records) {
    rt::TemplateWindow w;
    w.id = id;
    w.records = std::move(records);
    return w;
}

// The QApplication must exist before the runtime creates any widgets. Creations() is cleared so
// each test counts only its own units.
WindowTestProgram::WindowTestProgram() {
    Application();
    Creations().clear();
    runtime_ = std::make_unique<testbed::WindowRuntime>();
    g_current = this;
}

WindowTestProgram::~WindowTestProgram() {
    // The runtime is torn down while g_current is still set, so handlers that run during teardown
    // still find the program.
    runtime_.reset();
    g_current = nullptr;
}

WindowTestProgram& WindowTestProgram::Current() { return *g_current; }

void WindowTestProgram::Start(std::vector<rt::TemplateWindow> windows) {
    rt::WindowTemplate model;
    model.windows = std::move(windows);
    StartWithBytes(rt::WriteWindowTemplate(model));
}

void WindowTestProgram::StartWithBytes(std::vector<std::byte> bytes) {
    // bytes_ and libraries_ are members because program_ keeps raw pointers into them, and those
    // pointers must outlive InitRuntime.
    bytes_ = std::move(bytes);
    // Library 3 is listed but missing: its units become placeholders.
    libraries_ = {&testbed::WindowAndMenuLibrary(), &ProbeLibrary(), nullptr};
    // A binding's handler offset indexes this table directly.
    program_.handlers = kHandlers.data();
    program_.handlerCount = kHandlerCount;
    program_.templateData = bytes_.data();
    program_.templateSize = static_cast<uint32_t>(bytes_.size());
    program_.libraryCount = static_cast<uint32_t>(libraries_.size());
    program_.libraries = libraries_.data();
    rt::InitRuntime(program_);
}

QWidget* WindowTestProgram::topLevel(uint32_t windowId) {
    rt::LoadedWindow* live = system().windows().loaded(windowId);
    return live ? live->topLevel() : nullptr;
}

void WindowTestProgram::Record(int32_t handler, std::span<const uint64_t> args) {
    // Calls can arrive from any thread, so the log is guarded. The event source is read at the
    // moment of the call.
    std::lock_guard lock(mutex_);
    calls_.push_back({handler, system().events().sourceWindow(), system().events().sourceUnit(),
                      std::vector<uint64_t>(args.begin(), args.end())});
}

std::vector<HandlerCall> WindowTestProgram::calls() {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can iterate while handlers keep logging.
    return calls_;
}

std::vector<int32_t> WindowTestProgram::calledHandlers() {
    std::vector<int32_t> handlers;
    for (const HandlerCall& c : calls())
        handlers.push_back(c.handler);
    return handlers;
}

void WindowTestProgram::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool Pump(const std::function<bool()>& done) {
    return testing_support::spin_until([&] {
        // Collecting garbage on every round frees destroyed windows before done() checks.
        rt::QtWindowSystem::Get().CollectGarbage();
        return done();
    });
}

} // namespace window_tests
