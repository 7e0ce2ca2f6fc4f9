#pragma once

// window/ — the window's commands: its events, buttons, popup menu, keys and settings.
//
// The tool's event handlers as the program's table of handler entries: the window
// template binds events to positions in this table.

#include "app/watch/StatusFilter.h"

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
    Settings,
    WindowSized,
    ShowTrace,
    RestoreLast,
    Resume,
    ListKeys,
    HelpNotOpened,
    // One per choice of the 筛选 submenu, in FilterChoices() order.
    FilterFirst,
    Count = FilterFirst + kFilterChoiceCount
};

constexpr int32_t HandlerOffset(Handler h) { return static_cast<int32_t>(h); }
// The handler of the 筛选 choice at `index` in FilterChoices().
constexpr int32_t FilterHandlerOffset(int32_t index) { return HandlerOffset(Handler::FilterFirst) + index; }

std::span<const rt::EventHandler> HandlerTable();

} // namespace app
