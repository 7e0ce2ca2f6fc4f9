/*
 * Handlers that bring numbers in from the clipboard or an open dialog, and the empty list's hint.
 * Both handlers refuse while an export runs and always answer nullopt; a paste with no usable
 * lines only changes the caption and leaves the list as it was.
 */
#include "NumberInput.h"

#include "BatchQuery.h"
#include "ExportCommands.h"
#include "FileDialog.h"
#include "MainWindowIds.h"
#include "PastedNumbers.h"
#include "ToolTexts.h"
#include "WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

namespace app {

std::optional<int64_t> OnPasteNumbers(std::span<const uint64_t>) {
    if (ExportInProgress()) {
        RefuseNumbersDuringExport();
        return std::nullopt;
    }
    rt::Text clipboard = rt::call::GetClipboardText();
    NumberLines numbers = PastedNumbers(clipboard.view());
    if (numbers.lines.empty()) {
        SetCaption(ToolTextGbk(ToolText::CaptionNothingToPaste));
        return std::nullopt;
    }
    ReplaceNumberLines(numbers, {"粘贴"});
    // Lines that could not be read exactly are reported in the caption after the list has been
    // replaced.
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
    if (!fileName)
        return std::nullopt;
    LoadNumbers({*fileName});
    return std::nullopt;
}

void ShowEmptyListHint() {
    std::string hint = ToolTextGbk(ToolText::EmptyListHint);
    // The added line is converted from UTF-8 because the hint is kept in GBK for the list unit.
    if (HasPreviousList())
        hint += rt::Utf8ToGbk("\n右键菜单里的【恢复上次的单号】可以找回上次的单号");
    units::call::SetEmptyHint(ids::ListRef(), hint.c_str());
}

} // namespace app
