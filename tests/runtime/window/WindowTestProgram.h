#pragma once

// A small program for the window layer's tests: a QApplication (offscreen), the
// window system, a handler table of scriptable handlers, the core library and the
// probe library, and a template built with the template writer.
//
//   WindowTestProgram p;               // fresh runtime and window system
//   p.Start(MakeTemplate(...));        // InitRuntime with the template
//   LoadWindow(kWindow);               // or LoadStartupWindow / RunProgram
//
// Handlers: handler offset i runs p.script[i] (when set) and is logged with its
// arguments. Event bindings in fixtures use these offsets.

#include "ProbeUnit.h"
#include "runtime/ProgramDescription.h"
#include "runtime/template/WindowTemplate.h"
#include "runtime/window/QtWindowSystem.h"
#include "testbed/WindowRuntime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace window_tests {

constexpr uint32_t kWindow = 0x52010001;
constexpr uint32_t kOtherWindow = 0x52010002;
constexpr uint32_t kSelf = rt::kWindowRecordId;
constexpr uint32_t Unit(uint32_t n) { return 0x16010000 | n; }
constexpr uint32_t MenuItem(uint32_t n) { return 0x26010000 | n; }

constexpr size_t kHandlerCount = 16;

using Script = std::function<std::optional<int64_t>(std::span<const uint64_t>)>;

struct HandlerCall {
    int32_t handler;
    uint32_t windowId; // the event source while the handler ran
    uint32_t unitId;
    std::vector<uint64_t> args;
};

// --- Template building --------------------------------------------------------------

struct Geometry {
    int32_t left, top, width, height;
};

rt::TemplateRecord WindowRecord(const rt::WindowTypeData& data, int32_t left, int32_t top, int32_t width,
                                int32_t height, std::vector<rt::EventBinding> events = {});
rt::TemplateRecord ProbeRecord(uint32_t id, uint32_t type, Geometry geometry, uint32_t flags,
                               std::vector<rt::EventBinding> events = {}, std::vector<std::byte> typeData = {});
rt::TemplateRecord MenuRecord(uint32_t id, int32_t level, std::string_view captionUtf8, uint32_t flags = 0,
                              int32_t handler = rt::kNoHandler, int32_t shortcut = 0);
rt::TemplateWindow Window(uint32_t id, std::vector<rt::TemplateRecord> records);

class WindowTestProgram {
public:
    WindowTestProgram();
    ~WindowTestProgram();

    // InitRuntime with a template of these windows.
    void Start(std::vector<rt::TemplateWindow> windows);
    // InitRuntime with raw template bytes.
    void StartWithBytes(std::vector<std::byte> bytes);

    rt::QtWindowSystem& system() { return runtime_->system(); }
    // The live unit object of a unit of a loaded window, or null.
    rt::UnitObject* unit(uint32_t windowId, uint32_t unitId) { return system().FindUnitObject(windowId, unitId); }
    ProbeUnit* probe(uint32_t windowId, uint32_t unitId) { return dynamic_cast<ProbeUnit*>(unit(windowId, unitId)); }
    QWidget* topLevel(uint32_t windowId);
    bool loaded(uint32_t windowId) { return system().windows().loaded(windowId) != nullptr; }

    // Handler calls so far (any thread), and the indices alone.
    std::vector<HandlerCall> calls();
    std::vector<int32_t> calledHandlers();
    void clearCalls();

    std::array<Script, kHandlerCount> script;

    static WindowTestProgram& Current();
    void Record(int32_t handler, std::span<const uint64_t> args);

private:
    std::unique_ptr<testbed::WindowRuntime> runtime_;
    std::vector<std::byte> bytes_;
    rt::ProgramDescription program_;
    std::array<const rt::LibraryRecord*, 3> libraries_{};
    std::mutex mutex_;
    std::vector<HandlerCall> calls_;
};

// Pumps events until done() or the deadline; frees destroyed windows between rounds.
bool Pump(const std::function<bool()>& done);

} // namespace window_tests
