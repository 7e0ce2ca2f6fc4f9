#pragma once

// The tool's window holds one common dialog, which the open-numbers and the
// save-spreadsheet commands share: every property a command depends on is set afresh
// before the dialog shows.

#include <optional>
#include <string>

namespace app {

struct FileDialogAsk {
    bool save = false;
    const char* filterGbk = "";
    const char* defaultExtensionGbk = "";
    std::string fileNameGbk;                     // the proposed name; empty: none
    std::optional<std::string> initialFolderGbk; // unset: where the dialog was last
};

// Main thread: shows the dialog; the chosen file (a runtime path), or nothing when the
// user cancelled.
std::optional<std::string> AskForFile(const FileDialogAsk& ask);

} // namespace app
