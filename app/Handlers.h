#pragma once

// The tool's event handlers as the program's table of handler entries: the window
// template binds events to positions in this table.

#include "runtime/ProgramDescription.h"

#include <cstdint>
#include <span>

namespace app {

enum class Handler : int32_t {
    RegisterDropTarget,
    WindowDestroyed,
    ExportText,
    FilesDropped,
    ExportExcel,
    Stop,
    Start,
    ShowMenu,
    CopyNumber,
    CopyTrace,
    CopyCompany,
    CopyNumberAndTrace,
    CopyAll,
    PasteNumbers,
    OpenNumberFiles,
    RequeryFailed,
    AttentionOnly,
    Settings,
    WindowSized,
    ListKeys,
    HelpNotOpened,
    Count
};

constexpr int32_t HandlerOffset(Handler h) { return static_cast<int32_t>(h); }

std::span<const rt::EventHandler> HandlerTable();

} // namespace app
