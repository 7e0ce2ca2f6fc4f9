// Saving replaces a workbook all at once: a failed save reports why and leaves
// an older file where it stood, whole, and no temporary file behind.

#include "WorkbookReader.h"

#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "runtime/files/AtomicFile.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office::engine {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Used as both the user id and the group id that root-run saves drop to, and as the owner of the
// replaced file in the group test.
constexpr uid_t kNobody = 65534;

// Parameterised by file extension, "xlsx" or "xls", so every test runs once per save format on the
// one-cell workbook made in SetUp.
class AtomicSave : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        app = Application::Create();
        book = *app->addWorkbook();
        ASSERT_TRUE(book->sheet(1)->range("A1")->setText("new content"));
    }

    // For example, folder/book.xls under the "xls" parameter; the extension picks the format that
    // saveAs writes.
    std::filesystem::path file(const std::filesystem::path& folder) const { return folder / ("book." + GetParam()); }

    // Saves in a forked child, so process-wide limits and identities stay
    // there; the child reports the save's message on standard error.
    testing_support::ChildResult saveInChild(const std::filesystem::path& target, std::function<void()> prepare) {
        // The lambda holds target, prepare and book by reference and runs in the forked child.
        // Exit 0 means the save succeeded and 1 that it failed, while prepare may end the child
        // early with its own code. _Exit skips exit handlers and destructors, which belong to the
        // parent.
        return testing_support::RunInChild([&] {
            prepare();
            Status saved = book->saveAs(target.string());
            std::fputs(saved.message().c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(saved.ok() ? 0 : 1);
        });
    }

    // Counts entries other than . and .., so a count equal to the files the test made shows that
    // no temporary file remains.
    static size_t EntriesIn(const std::filesystem::path& folder) {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    TempDir dir;
    std::shared_ptr<Application> app;
    std::shared_ptr<Workbook> book;
};

// The old file is given mode 0640 before the save, and the new file must have the same mode
// afterwards.
TEST_P(AtomicSave, ReplacesAnExistingFile) {
    std::filesystem::path target = file(dir.path());
    WriteFile(target, "older file");
    ::chmod(target.c_str(), 0640);
    Status saved = book->saveAs(target.string());
    ASSERT_TRUE(saved) << saved.message();

    testing::ReadBack read = testing::ReadWorkbook(GetParam(), target);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ((*read.cell("Sheet1", "A1"))["value"], "new content");
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file's permissions carry over";
}

// The parent folder is opened to 0755 so the dropped user can reach the folder, and the folder is
// set to 0555 so no name can be added to it. The target is 0666 and writable, so only creating a
// new file beside it is refused.
TEST_P(AtomicSave, ReadOnlyFolderFailsWithReasonAndKeepsOldFile) {
    std::filesystem::path folder = dir / "read-only";
    std::filesystem::create_directory(folder);
    std::filesystem::path target = file(folder);
    WriteFile(target, "older file");
    // The save runs as an unprivileged user when the tests run as root, who
    // may write anywhere.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    ::chmod(target.c_str(), 0666);
    // Exit code 99 marks a failed privilege drop, kept apart from the save's own failure code 1.
    auto child = saveInChild(target, [] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            std::_Exit(99);
    });
    ASSERT_NE(child.exitCode, 99) << "cannot drop root privileges";
    EXPECT_EQ(child.exitCode, 1) << "the save did not fail";
    // The message must name the folder, where the new file could not be made, as well as the
    // system's error text.
    EXPECT_NE(child.stderrText.find(folder.string()), std::string::npos) << child.stderrText;
    EXPECT_NE(child.stderrText.find("Permission denied"), std::string::npos) << child.stderrText;
    EXPECT_EQ(ReadFile(target), "older file");
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_P(AtomicSave, WriteFailureMidwayKeepsOldFile) {
    // Enough random text that the file outgrows the limit below in either
    // format, compressed or not.
    uint64_t seed = 12345;
    for (uint32_t row = 0; row < 5000; ++row) {
        char text[33];
        // A 64-bit linear congruential step. Each row gets 32 hex digits of it, which compress
        // poorly, over 5000 rows.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The buffer of 33 holds the 32 hex digits and the terminating null.
        std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(seed),
                      static_cast<unsigned long long>(seed * 31 + row));
        ASSERT_TRUE(book->sheet(1)->range(RangeRef::Cell({row, 0})).setText(text));
    }
    std::filesystem::path target = file(dir.path());
    // The older file is 20000 bytes, under the 32768-byte limit, so it fits the limit and can be
    // compared whole afterwards.
    std::string older(20000, 'o');
    WriteFile(target, older);
    auto child = saveInChild(target, [] {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the child, so the save can report "cannot write".
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 32768 bytes on any file the child writes.
        rlimit limit{32768, 32768};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(child.exitCode, 1) << "the save did not fail";
    EXPECT_NE(child.stderrText.find("cannot write " + target.string()), std::string::npos) << child.stderrText;
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print two strings of 20000 bytes.
    EXPECT_TRUE(ReadFile(target) == older) << "the older file changed";
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

// A save into a folder that does not exist must name that folder and the system's error text, and
// the book stays unnamed.
TEST_P(AtomicSave, MissingFolderNamesIt) {
    std::filesystem::path target = file(dir / "missing");
    Status saved = book->saveAs(target.string());
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message().find((dir / "missing").string()), std::string::npos) << saved.message();
    EXPECT_NE(saved.message().find("No such file or directory"), std::string::npos) << saved.message();
    EXPECT_EQ(book->fullName(), "");
}

// Saving through the link writes the link's target and keeps the link, and the target keeps its
// 0600 mode. Afterwards the folder holds just real and link.
TEST_P(AtomicSave, ASymlinkIsFollowedAndATargetThatIsNoFileIsNeverReplaced) {
    std::filesystem::path real = dir / ("real." + GetParam());
    WriteFile(real, "older file");
    ::chmod(real.c_str(), 0600);
    std::filesystem::path link = file(dir.path());
    std::filesystem::create_symlink(real, link);
    Status saved = book->saveAs(link.string());
    ASSERT_TRUE(saved) << saved.message();
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    testing::ReadBack read = testing::ReadWorkbook(GetParam(), real);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ((*read.cell("Sheet1", "A1"))["value"], "new content");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file is left";

    std::filesystem::path fifo = dir / ("fifo." + GetParam());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::path folder = dir / ("folder." + GetParam());
    std::filesystem::create_directory(folder);
    // A FIFO or a directory at the target path is refused both by saveAs and by
    // AtomicFile::Create, which reports kNotRegularFile through its error out-parameter. Neither
    // is replaced, which leaves four entries: real, link, fifo and folder.
    for (const auto& target : {fifo, folder}) {
        Status refused = book->saveAs(target.string());
        EXPECT_FALSE(refused) << target;
        EXPECT_NE(refused.message().find("not a regular file"), std::string::npos) << refused.message();
        int error = 0;
        EXPECT_FALSE(rt::AtomicFile::Create(target.string(), &error));
        EXPECT_EQ(error, rt::kNotRegularFile);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(EntriesIn(dir.path()), 4u) << "no temporary file is left";
}

// Root gives the file to kNobody:kShared with mode 0664 and opens the folder to everyone. A child
// that is in group kShared only as a supplementary group saves it, and the group and the full
// mode, special bits included, must carry over while the owner becomes the child.
TEST_P(AtomicSave, AGroupMemberKeepsTheGroupAndTheModeOfTheFileReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the file to another user and group";
    constexpr gid_t kShared = 4242, kMemberGroup = 4343;
    constexpr uid_t kMember = 4444;
    std::filesystem::path target = file(dir.path());
    WriteFile(target, "older file");
    ASSERT_EQ(::chown(target.c_str(), kNobody, kShared), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    auto child = saveInChild(target, [&] {
        // setgroups and setgid come before setuid, since giving up root first would take away the
        // right to change groups.
        const gid_t groups[] = {kShared};
        if (::setgroups(1, groups) != 0 || ::setgid(kMemberGroup) != 0 || ::setuid(kMember) != 0)
            std::_Exit(99);
    });
    ASSERT_NE(child.exitCode, 99) << "cannot take the member's identity";
    ASSERT_EQ(child.exitCode, 0) << child.stderrText;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, kShared) << "the group stays the file's";
    EXPECT_EQ(info.st_uid, kMember) << "only root may give a file away";
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

TEST_P(AtomicSave, TemporariesOfASaveInProgressGoWhenASignalEndsTheProcess) {
    std::filesystem::path target = file(dir.path());
    WriteFile(target, "older file");
    // Exit 99 means the temporary could not be created, and 98 that raising SIGTERM did not end
    // the process; only 128 + SIGTERM shows that the handler ran.
    auto child = testing_support::RunInChild([&] {
        std::signal(SIGTERM, [](int signal) {
            // Deletes the temporaries of saves still open, so the partial write never reaches the
            // target and no file stays in the folder.
            rt::RemoveLiveTemporaries();
            ::_exit(128 + signal);
        });
        auto created = rt::AtomicFile::Create(target.string());
        if (!created)
            std::_Exit(99);
        (void)created->write("partial", 7);
        std::raise(SIGTERM);
        std::_Exit(98);
    });
    EXPECT_EQ(child.exitCode, 128 + SIGTERM);
    EXPECT_EQ(ReadFile(target), "older file");
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

// The temporary's folder must be a directory of mode 0700 owned by the effective user. After the
// temporary is swapped for a link to victim, commit must fail and leave the target, the victim and
// the target's kind as they were.
TEST(AtomicFileTemporary, LivesInAPrivateFolderAndIsNeverSwappedIntoPlace) {
    using rt::AtomicFile;
    TempDir dir;
    const std::filesystem::path target = dir / "records.xlsx";
    const std::filesystem::path victim = dir / "victim.txt";
    WriteFile(target, "older file");
    WriteFile(victim, "someone else's file");
    auto created = AtomicFile::Create(target.string());
    ASSERT_TRUE(created) << created.message();
    AtomicFile file = std::move(*created);
    const std::filesystem::path temporary = file.temporaryPath();
    struct stat folder {};
    ASSERT_EQ(::stat(temporary.parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "no one else may put a name in it";
    EXPECT_EQ(folder.st_uid, ::geteuid());

    // Whoever could still reach the name (root, or a writer given the path) and swapped
    // in a link would make the save replace the target with the victim's content.
    ASSERT_TRUE(file.write("new content", 11));
    ASSERT_EQ(::unlink(temporary.c_str()), 0);
    std::filesystem::create_symlink(victim, temporary);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(ReadFile(target), "older file");
    EXPECT_EQ(ReadFile(victim), "someone else's file");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
}

// The name generator makes the test names end in xlsx and xls instead of a parameter number.
INSTANTIATE_TEST_SUITE_P(Formats, AtomicSave, ::testing::Values("xlsx", "xls"),
                         [](const auto& test) { return test.param; });

// xls holds at most 65536 rows and 256 columns. A65537 must be refused with the cell named and the
// old file untouched, while xlsx accepts it. IW is column 9 × 26 + 23 = 257, one past the limit.
TEST(XlsLimits, DataBeyondTheFormatIsRefusedNotCut) {
    TempDir dir;
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    auto sheet = book->sheet(1);
    ASSERT_TRUE(sheet->range("A65536")->setText("last row that fits"));
    ASSERT_TRUE(book->saveAs((dir / "fits.xls").string()));

    ASSERT_TRUE(sheet->range("A65537")->setText("one row too many"));
    std::filesystem::path target = dir / "refused.xls";
    WriteFile(target, "older file");
    Status saved = book->saveAs(target.string());
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message().find("A65537"), std::string::npos) << saved.message();
    EXPECT_EQ(ReadFile(target), "older file");
    EXPECT_TRUE(book->saveAs((dir / "whole.xlsx").string())) << "the XML format holds it";

    // Setting empty text clears A65537, so the next refusal can come only from the column.
    ASSERT_TRUE(sheet->range("A65537")->setText(""));
    ASSERT_TRUE(sheet->range("IW1")->setText("column 257"));
    EXPECT_FALSE(book->saveAs(target.string()));
}

TEST(XlsxText, TextThatLooksLikeAnEscapeIsStoredAsItIs) {
    TempDir dir;
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    // The texts are a well-formed escape, an escape inside text next to an uppercase-X look-alike,
    // one with only three hex digits, and one wrapped in extra underscores.
    const char* texts[] = {"_x0043_", "a_x00e9_b_X0043_", "_x004_", "__x0041__"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(book->sheet(1)->range("A" + std::to_string(i + 1))->setText(texts[i]));
    std::filesystem::path target = dir / "escapes.xlsx";
    ASSERT_TRUE(book->saveAs(target.string()));
    // Stored in the form the format defines: an underscore that would start an escape is
    // itself escaped, so a spreadsheet program reads the text as it was.
    testing::ProcessResult xml =
        testing::RunProcess({"python3", "-c",
                             "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); print(''.join(z.read(n).decode() for "
                             "n in z.namelist() if n.endswith('.xml')))",
                             target.string()});
    ASSERT_EQ(xml.exitCode, 0) << xml.err;
    // Only an underscore that starts a lowercase _xHHHH_ becomes _x005F_: in __x0041__ just the
    // second underscore is escaped, while _X0043_ and _x004_ are stored unchanged.
    for (const char* stored : {">_x005F_x0043_<", ">a_x005F_x00e9_b_X0043_<", ">_x004_<", ">__x005F_x0041__<"})
        EXPECT_NE(xml.out.find(stored), std::string::npos) << stored << " in " << xml.out.substr(0, 600);
}

TEST(SaveFormat, ExtensionChoosesTheFormat) {
    TempDir dir;
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    // .xls and .XLS must start with the first four bytes listed, and every other name, with no
    // extension or a trailing .bak, must start with the zip signature PK.
    const std::pair<const char*, const char*> cases[] = {
        {"a.xls", "\xD0\xCF\x11\xE0"}, {"b.XLS", "\xD0\xCF\x11\xE0"}, {"c.xlsx", "PK"}, {"d.txt", "PK"}, {"e", "PK"},
        {"f.xls.bak", "PK"},
    };
    for (auto [name, magic] : cases) {
        ASSERT_TRUE(book->saveAs((dir / name).string())) << name;
        EXPECT_EQ(ReadFile(dir / name).substr(0, std::string(magic).size()), magic) << name;
    }
    // Each save renames the book after its file, so it carries the last name saved.
    EXPECT_EQ(book->name(), "f.xls.bak");
}

} // namespace
} // namespace office::engine
