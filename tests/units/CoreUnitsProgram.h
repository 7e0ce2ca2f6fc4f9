#pragma once

// A program for the core unit tests: the QApplication (offscreen), the window
// layer, a table of handlers that log their calls, the core library, and a
// window template built with the template writer. The tool's window is the
// usual fixture: its buttons, hyperlink box, common dialog and the hidden menu
// "快递" with its five items, each bound to its own handler.
//
//   CoreUnitsProgram p;
//   p.Start({ToolWindow()});
//   p.Load();                           // the startup window
//   p.count(kStartClicked)              // calls of one handler so far

#include "runtime/ProgramDescription.h"
#include "runtime/template/WindowTemplate.h"
#include "runtime/window/UnitType.h"
#include "support/SpinUntil.h"
#include "testbed/WindowRuntime.h"

#include <QApplication>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace core_unit_tests {

constexpr uint32_t kWindow = 0x52010001;
constexpr uint32_t kCommonDialog = 0x16011FF1;
constexpr uint32_t kTextExportButton = 0x16011FC9;
constexpr uint32_t kParcelMenu = 0x26011F6B;
constexpr uint32_t kMenuItems[] = {0x26011F6C, 0x26011F89, 0x26011F8A, 0x26011F77, 0x26011F84};
constexpr uint32_t kHyperLinker = 0x16011F67;
constexpr uint32_t kStopButton = 0x16010007;
constexpr uint32_t kStartButton = 0x16010006;

// Handler offsets that the fixture binds.
enum Handler : int32_t {
    kStartClicked,
    kStartFocusGained,
    kStartFocusLost,
    kStopClicked,
    kTextExportClicked,
    kFirstMenuItemSelected, // one each for the five items, in menu order
    kFirstSpareHandler = kFirstMenuItemSelected + 5,
    kHandlerCount = kFirstSpareHandler + 4,
};

struct HandlerCall {
    int32_t handler;
    uint32_t unitId; // the event source while it ran
};

// The tool's window; the hyperlink box gets the given property block.
rt::TemplateWindow ToolWindow(std::vector<std::byte> hyperLinkerData = {});
rt::TemplateRecord MenuRecord(uint32_t id, int32_t level, const char* captionUtf8, uint32_t flags = 0,
                              int32_t handler = rt::kNoHandler, int32_t shortcut = 0);

class CoreUnitsProgram {
public:
    CoreUnitsProgram();
    ~CoreUnitsProgram();
    CoreUnitsProgram(const CoreUnitsProgram&) = delete;
    CoreUnitsProgram& operator=(const CoreUnitsProgram&) = delete;

    void Start(std::vector<rt::TemplateWindow> windows);
    // Loads the startup window and waits until it is shown and active.
    void Load();

    rt::UnitObject* unit(uint32_t unitId) { return runtime_->system().FindUnitObject(kWindow, unitId); }
    template <class T> T& unitAs(uint32_t unitId) { return dynamic_cast<T&>(*unit(unitId)); }
    QWidget* topLevel();

    std::vector<HandlerCall> calls;
    int count(int32_t handler) const;

    static CoreUnitsProgram& Current();

private:
    std::unique_ptr<testbed::WindowRuntime> runtime_;
    std::vector<std::byte> bytes_;
    rt::ProgramDescription program_;
    std::vector<const rt::LibraryRecord*> libraries_;
};

// --- Property gates on units of the startup window ------------------------------------

void SetWord(uint32_t unitId, int32_t property, int64_t value);
void SetText(uint32_t unitId, int32_t property, const std::string& gbk);
void SetBytes(uint32_t unitId, int32_t property, const std::string& bytes);
uint32_t GetWord(uint32_t unitId, int32_t property);
std::string GetText(uint32_t unitId, int32_t property);
std::string GetBytes(uint32_t unitId, int32_t property);

// --- Unit types without a window -----------------------------------------------------

// Creates a unit of `type` through its interface entry, with no parent (null on failure).
std::unique_ptr<rt::UnitObject> CreateUnit(const rt::DataTypeDescriptor& type, std::span<const std::byte> typeData,
                                           uint32_t style = 0);

// Pumps events until done() or a deadline of a few seconds; answers done().
template <class Predicate> bool SpinUntil(Predicate done) {
    return testing_support::spin_until(done, std::chrono::seconds(5));
}

} // namespace core_unit_tests
