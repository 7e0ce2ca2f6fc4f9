#include "NumberInput.h"

#include "BatchQuery.h"
#include "ExportCommands.h"
#include "MainWindowIds.h"
#include "PastedNumbers.h"
#include "ToolTexts.h"
#include "WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/CommonDialog.h"
#include "units/CoreLibrary.h"
#include "units/ListViewLibrary.h"

namespace app {
namespace {

// Common dialog properties.
constexpr int32_t kDialogType = 8;
constexpr int32_t kDialogFileName = 10;
constexpr int32_t kDialogFilter = 11;
constexpr int32_t kDialogFilterIndex = 12;
constexpr int32_t kDialogDefaultExtension = 14;
constexpr int32_t kOpenFileDialog = 0;

void SetDialogText(int32_t property, const char* textGbk) {
    rt::SetUnitProperty(ids::kWindow, ids::kCommonDialog, property, -1, reinterpret_cast<uintptr_t>(textGbk));
}

} // namespace

std::optional<int64_t> OnPasteNumbers(std::span<const uint64_t>) {
    if (ExportInProgress())
        return std::nullopt;
    rt::Text clipboard = rt::call::GetClipboardText();
    std::vector<std::string> numbers = PastedNumbers(clipboard.view());
    if (numbers.empty()) {
        SetCaption(ToolTextGbk(ToolText::CaptionNothingToPaste));
        return std::nullopt;
    }
    ReplaceNumbers(numbers);
    return std::nullopt;
}

std::optional<int64_t> OnOpenNumberFiles(std::span<const uint64_t>) {
    if (ExportInProgress())
        return std::nullopt;
    // The dialog unit is shared with the spreadsheet export: every property the open
    // dialog depends on is set afresh.
    rt::SetUnitProperty(ids::kWindow, ids::kCommonDialog, kDialogType, -1, kOpenFileDialog);
    SetDialogText(kDialogFilter, ToolTextGbk(ToolText::NumberFileFilter));
    rt::SetUnitProperty(ids::kWindow, ids::kCommonDialog, kDialogFilterIndex, -1, 0);
    SetDialogText(kDialogDefaultExtension, ToolTextGbk(ToolText::Empty));
    SetDialogText(kDialogFileName, ToolTextGbk(ToolText::Empty));

    const rt::Triplet dialog = rt::Triplet::Unit(ids::kWindow, ids::kCommonDialog, units::kTypeCommonDialog);
    if (!rt::CallCoreCommand(units::ShowCommonDialog, 1, &dialog).asBool())
        return std::nullopt;
    rt::Text fileName = rt::Text::Adopt(reinterpret_cast<char*>(
        static_cast<uintptr_t>(rt::GetUnitProperty(ids::kWindow, ids::kCommonDialog, kDialogFileName, -1))));
    LoadNumbers(fileName.c_str());
    return std::nullopt;
}

void ShowEmptyListHint() { units::call::SetEmptyHint(ids::ListRef(), ToolTextGbk(ToolText::EmptyListHint)); }

} // namespace app
