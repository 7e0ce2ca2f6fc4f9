// The window library's gates (WindowGates.h).

#include "runtime/window/WindowGates.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/UnitObject.h"
#include "runtime/window/WindowCommands.h"
#include "runtime/window/WindowLoader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <optional>

namespace rt {

// A variable counts only when it is set to a non-empty value.
bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// The application first, the window system after it; they go in the reverse order.
struct WindowLayer::Parts {
    std::optional<QApplication> application;
    std::optional<QtWindowSystem> windowSystem;
};

// Offscreen sets QT_QPA_PLATFORM before the QApplication is built, because Qt reads the platform
// at construction; any value already in the environment is overwritten.
WindowLayer::WindowLayer(int& argc, char** argv, Display display) : parts_(std::make_unique<Parts>()) {
    if (display == Display::Offscreen)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    parts_->application.emplace(argc, argv);
    parts_->windowSystem.emplace();
}

// The explicit resets enforce the order: the window system goes before the application it uses.
WindowLayer::~WindowLayer() {
    parts_->windowSystem.reset();
    parts_->application.reset();
}

void LoadStartupWindow(uint32_t windowId) {
    if (!LoadWindow(windowId))
        ShowRuntimeError(Gbk("载入启动窗口失败"), 0);
}

void RunProgram() {
    RuntimeApp::Instance().programStarted = true;
    QtWindowSystem::Get().loop().Run();
}

// A zero-delay single shot on qApp runs the call from the event loop after the events already
// queued.
void PostToMessageLoop(std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); }

bool IsWindowLoaded(uint32_t windowId) {
    // Unit id 0 names the window's own record, so this finds the window itself.
    return RunOnMainThread([&] { return FindUnit(windowId, 0) != nullptr; });
}

bool PressUnit(uint32_t windowId, uint32_t unitId) {
    return RunOnMainThread([&] {
        UnitObject* unit = FindUnit(windowId, unitId);
        auto* button = unit ? qobject_cast<QAbstractButton*>(unit->widget()) : nullptr;
        if (!button)
            return false;
        // click() emits the button's signals synchronously, so its handler has run when true is
        // returned.
        button->click();
        return true;
    });
}

// The one argument is passed as a one-element array, as the core command expects.
int32_t GetUnitWindowHandle(const Triplet& unit) {
    return CallCoreCommand(core::GetUnitWindowHandle, 1, &unit).asInt();
}

void ActivateUnitWindow(const Triplet& unit) { CallCoreCommand(core::ActivateUnitWindow, 1, &unit); }

void ProcessEvents() { CallCoreCommand(core::ProcessEvents, 0, nullptr); }

} // namespace rt
