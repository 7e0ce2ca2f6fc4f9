#include "Handlers.h"

#include "ListMemory.h"
#include "ListMenu.h"
#include "NumberInput.h"
#include "SettingsCommand.h"
#include "Triage.h"
#include "WindowEvents.h"
#include "app/results/ExportCommands.h"
#include "app/results/TraceView.h"
#include "app/view/HelpLink.h"
#include "app/view/WindowLayout.h"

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
    OnSettingsChosen,     // Settings
    OnWindowSized,        // WindowSized
    OnShowTrace,          // ShowTrace
    OnRestoreLast,        // RestoreLast
    OnResumeBatch,        // Resume
    OnListKeyDown,        // ListKeys
    OnHelpNotOpened,      // HelpNotOpened
    OnFilterChosen<0>,    // FilterFirst: 全部
    OnFilterChosen<1>,    // 已签收
    OnFilterChosen<2>,    // 派送中
    OnFilterChosen<3>,    // 运输中
    OnFilterChosen<4>,    // 已揽收
    OnFilterChosen<5>,    // 异常
    OnFilterChosen<6>,    // 停滞
    OnFilterChosen<7>,    // 无记录
    OnFilterChosen<8>,    // 查询失败
    OnFilterChosen<9>,    // 空单号
    OnFilterChosen<10>,   // 需要处理的
};

} // namespace

std::span<const rt::EventHandler> HandlerTable() { return kHandlers; }

} // namespace app
