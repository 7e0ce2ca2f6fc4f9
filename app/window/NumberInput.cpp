/*
 * Replaces the list with numbers taken from the clipboard or from a chosen file. Both handlers
 * refuse while an export runs. A paste with no usable lines leaves the list alone and says so, and
 * a paste with inexact lines reports their count after the replacement. Cancelling the open dialog
 * changes nothing.
 */
#include "NumberInput.h"

#include "app/batch/ListLoading.h"
#include "app/declared/ToolTexts.h"
#include "app/numbers/PastedNumbers.h"
#include "app/results/ExportCommands.h"
#include "app/view/FileDialog.h"
#include "app/view/WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"

namespace app {

std::optional<int64_t> OnPasteNumbers(std::span<const uint64_t>) {
    // Checked first, so during an export the clipboard is never read and the dialog never opens.
    if (ExportInProgress()) {
        RefuseNumbersDuringExport();
        return std::nullopt;
    }
    rt::Text clipboard = rt::call::GetClipboardText();
    NumberLines numbers = PastedNumbers(clipboard.view());
    // Nothing usable leaves the current list unchanged; only the caption changes.
    if (numbers.lines.empty()) {
        SetCaption(ToolTextGbk(ToolText::CaptionNothingToPaste));
        return std::nullopt;
    }
    ReplaceNumberLines(numbers, {"粘贴"});
    // Set after ReplaceNumberLines, so this caption replaces any caption that call may have set.
    if (numbers.inexactCount > 0)
        SetCaption(rt::Utf8ToGbk(InexactLinesText(numbers.inexactCount)));
    return std::nullopt;
}

std::optional<int64_t> OnOpenNumberFiles(std::span<const uint64_t>) {
    if (ExportInProgress()) {
        RefuseNumbersDuringExport();
        return std::nullopt;
    }
    FileDialogAsk ask;
    ask.filterGbk = ToolTextGbk(ToolText::NumberFileFilter);
    std::optional<std::string> fileName = AskForFile(ask);
    // An empty optional means the dialog returned no file, and nothing is loaded.
    if (!fileName)
        return std::nullopt;
    LoadNumbers({*fileName});
    return std::nullopt;
}

} // namespace app
