/*
 * Decides where the text record file goes by actually creating a file in the program folder. It
 * falls back to the documents folder only when that fails and the callback returns a non-empty
 * folder.
 */
#include "RecordFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace app {

bool FolderTakesNewFiles(const std::string& folderUtf8) {
    std::string probe = folderUtf8 + "/.parcelq-write-check-XXXXXX";
    // mkostemp fills in the XXXXXX suffix and creates a new file, so an existing file is never
    // touched. Any failure, whatever its cause, counts as the folder refusing new files.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

RecordLocation ChooseRecordLocation(const std::string& programFolderUtf8, const std::string& fileNameUtf8,
                                    const std::function<std::string()>& documentsFolderUtf8) {
    if (!FolderTakesNewFiles(programFolderUtf8)) {
        const std::string documents = documentsFolderUtf8();
        if (!documents.empty())
            return {documents + "/" + fileNameUtf8, true};
    }
    return {programFolderUtf8 + "/" + fileNameUtf8, false};
}

} // namespace app
