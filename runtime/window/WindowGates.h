#pragma once

// The window library's gates: how a program reaches its windows and units. The
// window library (parcel_runtime_window) defines every one of them; a program that
// has no windows does not include this header, and a call of one of these gates
// then fails to compile rather than to link.
//
// The program entry makes a WindowLayer (the Qt application and the window system)
// before InitRuntime and keeps it until the end. Texts are GBK.

#include "runtime/Value.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace rt {

// --- Start ----------------------------------------------------------------------------

// True when a display is there to open windows on (or an offscreen platform is asked for).
bool DisplayAvailable();

// The Qt application and the window system, for the life of the program. Offscreen:
// windows are made but never shown on a screen (a program run without a display).
class WindowLayer {
public:
    enum class Display { Screen, Offscreen };
    // argc must outlive the layer, as the command line of the Qt application.
    WindowLayer(int& argc, char** argv, Display display = Display::Screen);
    ~WindowLayer();
    WindowLayer(const WindowLayer&) = delete;
    WindowLayer& operator=(const WindowLayer&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Loads a window of the template; failure is a runtime error.
void LoadStartupWindow(uint32_t windowId);
// Runs the message loop until the last loaded window is destroyed.
void RunProgram();
// Runs `call` from the message loop, after what is already waiting there.
void PostToMessageLoop(std::function<void()> call);

// --- Windows and units ------------------------------------------------------------------

// True while the window is loaded (not yet destroyed).
bool IsWindowLoaded(uint32_t windowId);
// Presses the unit as the user would (a button is clicked: its event runs before this
// returns); false when the unit is not loaded or is nothing one presses.
bool PressUnit(uint32_t windowId, uint32_t unitId);
// A property value (64-bit); texts and byte sets are new blocks the caller owns.
uint64_t GetUnitProperty(uint32_t windowId, uint32_t unitId, int32_t property, int32_t member);
// Writes a property value; member -1 is the whole value.
void SetUnitProperty(uint32_t windowId, uint32_t unitId, int32_t property, int32_t member, uint64_t value);

// --- The core library's window commands, called as the program calls them ----------------

// The unit's window handle; 0 when the unit has no live window.
int32_t GetUnitWindowHandle(const Triplet& unit);
// Makes the unit's window the active window.
void ActivateUnitWindow(const Triplet& unit);
// Handles the waiting messages and returns (a pending quit stays).
void ProcessEvents();

} // namespace rt
