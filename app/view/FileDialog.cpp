/*
 * Drives the window's single common dialog by writing its properties through the runtime's
 * unit-property calls, then showing it and reading the chosen file name back. Since the dialog's
 * own properties are numbered after the eight shared by every unit, each property is offset before
 * being set or read.
 */
#include "FileDialog.h"

#include "MainWindowIds.h"

#include "runtime/Gates.h"
#include "runtime/window/WindowGates.h"
#include "units/CommonDialogData.h"
#include "units/CoreLibrary.h"

namespace app {
namespace {

using Dialog = units::CommonDialogData;

// A unit type's own properties follow the eight that every unit has.
constexpr int32_t kOwnPropertiesStart = 8;
constexpr int32_t kOpenFileDialog = 0;
constexpr int32_t kSaveFileDialog = 1;

// For example, a dialog property numbered 3 becomes unit property 11.
int32_t PropertyOf(Dialog::Property property) { return kOwnPropertiesStart + property; }

void SetNumber(Dialog::Property property, int64_t value) {
    rt::SetUnitProperty(ids::kWindow, ids::kCommonDialog, PropertyOf(property), -1, static_cast<uint64_t>(value));
}

void SetText(Dialog::Property property, const char* textGbk) {
    rt::SetUnitProperty(ids::kWindow, ids::kCommonDialog, PropertyOf(property), -1,
                        reinterpret_cast<uintptr_t>(textGbk));
}

} // namespace

std::optional<std::string> AskForFile(const FileDialogAsk& ask) {
    // Unset leaves the folder the dialog last used.
    if (ask.initialFolderGbk)
        SetText(Dialog::InitialDirectory, ask.initialFolderGbk->c_str());
    SetNumber(Dialog::DialogType, ask.save ? kSaveFileDialog : kOpenFileDialog);
    SetText(Dialog::Filter, ask.filterGbk);
    SetNumber(Dialog::FilterIndex, 0);
    SetText(Dialog::DefaultExtension, ask.defaultExtensionGbk);
    // Set even when empty, so a name from the previous command does not carry over.
    SetText(Dialog::FileName, ask.fileNameGbk.c_str());

    const rt::Triplet dialog = rt::Triplet::Unit(ids::kWindow, ids::kCommonDialog, units::kTypeCommonDialog);
    // A cancelled dialog yields nothing and the file name property is not read.
    if (!units::call::ShowCommonDialog(dialog))
        return std::nullopt;
    rt::Text fileName = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(
        rt::GetUnitProperty(ids::kWindow, ids::kCommonDialog, PropertyOf(Dialog::FileName), -1))));
    return fileName.str();
}

} // namespace app
