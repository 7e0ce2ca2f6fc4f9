/*
 * Opens the 快递 popup and handles keys on the list. Both the mouse path and the keyboard path go
 * through ShowMenu, which first refreshes the triage and memory items so their enabled states and
 * captions match the current rows. OnListKeyDown reads a key code and a state from its arguments.
 * It returns 0 for a key it acted on and nothing for any other key.
 */
#include "ListMenu.h"

#include "ListMemory.h"
#include "Triage.h"
#include "app/results/ExportCommands.h"
#include "app/results/TraceView.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowCaption.h"

#include "runtime/Gbk.h"
#include "runtime/KeyCodes.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/CoreLibrary.h"
#include "units/ListViewLibrary.h"

#include <string>
#include <utility>

namespace app {
namespace {

// The popup "快递": at the mouse, or at a screen point when the keyboard opened it.
void ShowMenu(std::optional<std::pair<int32_t, int32_t>> at) {
    // Both prepare steps must run before PopupMenu, or the menu would show enabled states and
    // counts from the previous opening.
    PrepareTriageMenu();
    PrepareMemoryMenu();
    units::call::PopupMenu(rt::Triplet::Unit(ids::kWindow, ids::kWindowRecord, rt::kTypeWindow),
                           rt::Triplet::Unit(ids::kWindow, ids::kMenuParcel, rt::kTypeMenu), at);
}

} // namespace

std::optional<int64_t> OnShowMenu(std::span<const uint64_t>) {
    ShowMenu(std::nullopt);
    return std::nullopt;
}

std::optional<int64_t> OnListKeyDown(std::span<const uint64_t> args) {
    // A missing argument becomes 0, which matches none of the keys tested below, so a short call
    // falls through to nullopt.
    const auto key = args.size() > 0 ? static_cast<int32_t>(args[0]) : 0;
    const auto state = args.size() > 1 ? static_cast<int32_t>(args[1]) : 0;
    if (key == rt::vk::kReturn && state == 0) {
        // Enter with no selected row is not claimed: nullopt is returned instead of 0.
        if (SelectedRow() < 0)
            return std::nullopt;
        ShowRowTrace(SelectedRow());
        return 0;
    }
    if ((key == rt::vk::kApps && state == 0) || (key == rt::vk::kF10 && state == rt::kKeyStateShift)) {
        ShowMenu(units::call::GetRowPopupPoint(ids::ListRef(), SelectedRow()));
        return 0;
    }
    if (key == rt::vk::kC && state == rt::kKeyStateCtrl) {
        const std::string line = SelectedRowLine();
        // With no selected line the clipboard is left untouched and only the caption tells the
        // user.
        if (line.empty()) {
            SetCaption(NothingToCopyCaption());
        } else {
            rt::call::SetClipboardText(line);
            SetCaption(rt::Gbk("已复制选中的行"));
        }
        return 0;
    }
    return std::nullopt;
}

} // namespace app
