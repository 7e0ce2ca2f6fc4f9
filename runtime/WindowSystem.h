#pragma once

// The seam between the runtime core (no widgets) and the window layer.
// The window layer installs one WindowSystem before InitRuntime; without one
// the runtime runs headless: no hidden owner window, no template step, the error
// box goes to standard error only and the clipboard is unavailable.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rt {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // InitRuntime step 3: the hidden owner window "_QX_HideOwner".
    virtual void CreateHiddenOwner() = 0;
    // InitRuntime step 8: read the template into the window list and register the windows.
    virtual void LoadTemplate(std::span<const std::byte> data) = 0;
    // Shutdown step 2: clear idle callbacks and release the window list.
    virtual void ReleaseWindows() = 0;
    // Shutdown step 6: the hidden owner window goes.
    virtual void DestroyHiddenOwner() = 0;
    // Shutdown requested on a worker: carry it to the main thread (message 0x83E7) and
    // wait for it there; false when no hidden owner window exists.
    virtual bool ForwardShutdown(int32_t exitCode) = 0;
    // Shows the runtime error box (title "错误", error icon); text is GBK.
    virtual void ShowErrorBox(std::string_view textGbk) = 0;
    // RuntimeNotify requests that concern windows and units; handled is set when answered.
    virtual intptr_t Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) = 0;
    // Replaces the clipboard content by a GBK text; false when there is no clipboard.
    virtual bool SetClipboardText(std::string_view textGbk) = 0;
    // The clipboard's text converted to GBK; empty when there is no clipboard or no text.
    virtual std::string ClipboardText() { return {}; }
};

} // namespace rt
