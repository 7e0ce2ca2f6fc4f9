#pragma once

// Where the text record file goes. Its place is the program folder; a program installed
// for every user lives in a folder its users cannot write, and then the file goes to the
// user's documents folder instead, and the caption says so.

#include <functional>
#include <string>

namespace app {

struct RecordLocation {
    std::string pathUtf8;
    bool inDocuments = false; // the program folder takes no new files
};

// The record file in the program folder when that folder takes new files, else in the
// documents folder (asked for only then). When there is no documents folder either, the
// program folder stays, and the export reports why it cannot write there.
RecordLocation ChooseRecordLocation(const std::string& programFolderUtf8, const std::string& fileNameUtf8,
                                    const std::function<std::string()>& documentsFolderUtf8);

// True when a new file can be made in the folder: found by making one and removing it, since
// permission bits do not tell (an administrator writes anyway; a read-only mount refuses
// everyone).
bool FolderTakesNewFiles(const std::string& folderUtf8);

} // namespace app
