/*
 * Checks ChooseRecordLocation. It puts the file in the program folder when that folder accepts a
 * file, and only then leaves the documents callback uncalled. Otherwise it calls the callback and
 * uses the folder it returns. If the callback returns an empty string, the path falls back to the
 * program folder, with inDocuments false.
 */
#include "app/results/RecordFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(RecordFolder, ProgramFolderWhenItTakesFilesElseDocumentsWhenThereIsOne) {
    // The scratch folder carries the process id, so two test runs at once do not share or delete
    // each other's folders.
    const fs::path scratch = fs::temp_directory_path() / ("parcelq-record-folder-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "program");
    const std::string writable = (scratch / "program").string();
    // A folder that does not exist takes no files, whoever asks.
    const std::string gone = (scratch / "gone").string();
    struct Case {
        std::string program;
        std::string documents;
        std::string expectedPath;
        bool inDocuments;
        bool documentsAsked;
    };
    // Row three shows that an empty documents answer still yields a path, joined to the folder
    // that takes no files.
    const Case cases[] = {
        {writable, "/docs", writable + "/r.txt", false, false},
        {gone, "/docs", "/docs/r.txt", true, true},
        {gone, "", gone + "/r.txt", false, true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback only records that it was called. Case one proves it is skipped when the
        // program folder is writable.
        app::RecordLocation location = app::ChooseRecordLocation(c.program, "r.txt", [&] {
            asked = true;
            return c.documents;
        });
        EXPECT_EQ(location.pathUtf8, c.expectedPath) << c.program;
        EXPECT_EQ(location.inDocuments, c.inDocuments) << c.program;
        EXPECT_EQ(asked, c.documentsAsked) << c.program;
    }
    // The check leaves the folder as it was.
    EXPECT_TRUE(fs::is_empty(scratch / "program"));
    // The check above, that "program" is still empty, shows the writability probe removes whatever
    // it wrote there.
    fs::remove_all(scratch);
}

} // namespace
