#include "Handlers.h"

#include "BatchQuery.h"
#include "ExportCommands.h"
#include "HelpLink.h"
#include "NumberInput.h"
#include "SettingsCommand.h"
#include "Triage.h"
#include "WindowLayout.h"

#include <array>

namespace app {
namespace {

constexpr std::array<rt::EventHandler, static_cast<size_t>(Handler::Count)> kHandlers = {
    OnWindowLoaded,       // RegisterDropTarget
    OnWindowDestroyed,    // WindowDestroyed
    OnExportText,         // ExportText
    OnFilesDropped,       // FilesDropped
    OnExportExcel,        // ExportExcel
    OnStopClicked,        // Stop
    OnStartClicked,       // Start
    OnShowMenu,           // ShowMenu
    OnCopyNumber,         // CopyNumber
    OnCopyTrace,          // CopyTrace
    OnCopyCompany,        // CopyCompany
    OnCopyNumberAndTrace, // CopyNumberAndTrace
    OnCopyAll,            // CopyAll
    OnPasteNumbers,       // PasteNumbers
    OnOpenNumberFiles,    // OpenNumberFiles
    OnRequeryFailed,      // RequeryFailed
    OnAttentionOnly,      // AttentionOnly
    OnSettingsChosen,     // Settings
    OnWindowSized,        // WindowSized
    OnListKeyDown,        // ListKeys
    OnHelpNotOpened,      // HelpNotOpened
};

} // namespace

std::span<const rt::EventHandler> HandlerTable() { return kHandlers; }

} // namespace app
