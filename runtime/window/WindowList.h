#pragma once

// The runtime's window list: every window of the template, registered under its
// window id at start, with its live instance while it is loaded. A unit reads and
// writes the template's records while its window is not loaded.

#include "runtime/template/WindowTemplate.h"
#include "runtime/window/LoadedWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

struct WindowEntry {
    TemplateWindow model;
    std::unique_ptr<LoadedWindow> live;
};

class WindowList {
public:
    void Register(TemplateWindow window);
    // Destroys nothing: the caller has released the live windows first.
    void Clear() { entries_.clear(); }

    WindowEntry* find(uint32_t windowId);
    // The live instance of a window, or null.
    LoadedWindow* loaded(uint32_t windowId);
    bool anyLoaded() const;
    std::vector<std::unique_ptr<WindowEntry>>& entries() { return entries_; }

private:
    // Entries never move, so a pointer to one stays valid while the list lives.
    std::vector<std::unique_ptr<WindowEntry>> entries_;
};

} // namespace rt
