/*
 * Exercises the runtime's file commands: reading a whole file, opening by mode and sharing, file
 * numbers, closing, writing lines, and paths that GBK cannot hold. Names are passed in GBK, as the
 * runtime's texts are; ScratchDirectory creates the UTF-8 files and reads them back for checking.
 * Open files are known by the numbers FileOpen returns, with 0 meaning failure. The fixture resets
 * the runtime singleton before and after each test, so open files and numbers never carry over.
 * The mode and sharing tables run as parameterised suites.
 */
#include "ScratchDirectory.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace rt {
namespace {

using namespace call;

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeApp::Instance().Reset();
        ASSERT_TRUE(dir.ok());
    }
    void TearDown() override { RuntimeApp::Instance().Reset(); }

    ScratchDirectory dir;
};

// --- ReadWholeFile ----------------------------------------------------------------------

TEST_F(FileCommands, ReadWholeFileGivesEveryByteUnchanged) {
    // An embedded NUL, a CR LF pair and GBK bytes check that no text or line-ending conversion
    // happens.
    std::string content("a\0b\r\n", 5);
    content += Gbk("中");
    dir.Write("data.bin", content);
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("data.bin")).view(), content);
}

TEST_F(FileCommands, ReadWholeFileTakesAGbkNameToTheUtf8File) {
    dir.Write("记录.txt", "x");
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("记录.txt")).view(), "x");
}

TEST_F(FileCommands, ReadWholeFileOfWhatCannotBeReadIsEmpty) {
    dir.Write("empty.txt", "");
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("missing.txt")).get(), nullptr);
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("")).get(), nullptr); // the directory itself
    EXPECT_EQ(ReadWholeFile("").get(), nullptr);
    // A readable but empty file also gives a null buffer rather than an empty one, so it looks the
    // same as a missing file.
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("empty.txt")).get(), nullptr);
}

TEST_F(FileCommands, ReadWholeFileOfAFileWithoutReadPermissionIsEmpty) {
    // Root reads the file despite the permissions, so the test cannot show a refusal there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    dir.Write("secret.txt", "hidden");
    std::filesystem::permissions(dir.Path("secret.txt"), std::filesystem::perms::none);
    EXPECT_EQ(ReadWholeFile(dir.GbkPath("secret.txt")).get(), nullptr);
    // Opening in mode 1 (read only) is refused the same way and returns 0.
    EXPECT_EQ(FileOpen(dir.GbkPath("secret.txt"), 1), 0);
}

TEST_F(FileCommands, ReadWholeFileIsRefusedWhileAnotherOpenWrites) {
    dir.Write("shared.txt", "content");
    std::string name = dir.GbkPath("shared.txt");
    // Sharing 3 denies writing to other opens. The whole-file read counts as a reader, so it
    // succeeds beside this open but is refused once a writer holds the file.
    int32_t reader = FileOpen(name, 1, 3);
    ASSERT_NE(reader, 0);
    EXPECT_EQ(ReadWholeFile(name).view(), "content"); // reading alongside a reader is fine

    // Mode 3 writes, so this open is refused while the reader with sharing 3 is still open.
    int32_t writer = FileOpen(name, 3, 1);
    EXPECT_EQ(writer, 0) << "the reader denies writing";
    FileClose(reader);
    writer = FileOpen(name, 3, 1);
    ASSERT_NE(writer, 0);
    EXPECT_EQ(ReadWholeFile(name).get(), nullptr) << "a writer is open";
    FileClose(writer);
    // Once the writer closes, the read works again, and the content is unchanged because nothing
    // was written.
    EXPECT_EQ(ReadWholeFile(name).view(), "content");
}

// --- Paths outside GBK ------------------------------------------------------------------

TEST_F(FileCommands, PathsOutsideGbkReachTheFileSystemUnchanged) {
    // GBK characters keep their GBK bytes, so a path still joins with the runtime's texts.
    EXPECT_EQ(PathFromSystem("/记录/a.txt"), Gbk("/记录/a.txt"));
    // Each name holds characters outside GBK. Each must survive PathFromSystem then PathToSystem,
    // and must reach reading, creating and searching unchanged.
    for (const char* name : {"søren", "😀", "straße", "año 中文", "a#b%c"}) {
        const std::string file = std::string(name) + ".txt";
        EXPECT_EQ(PathToSystem(PathFromSystem(dir.Path(file))), dir.Path(file)) << name;

        dir.Write(file, name);
        EXPECT_EQ(ReadWholeFile(PathFromSystem(dir.Path(file))).view(), name);

        // Mode 4 creates the file when it is missing.
        int32_t written = FileOpen(PathFromSystem(dir.Path(std::string("new ") + file)), 4);
        ASSERT_NE(written, 0) << name;
        FileClose(written);
        EXPECT_TRUE(dir.Exists(std::string("new ") + file)) << name;

        intptr_t search = 0;
        // The full path acts as a pattern that matches only this file. The result is the bare name
        // in the runtime's encoding, so it is converted back before comparing, then freed, and the
        // search is closed.
        char* found = FindFileNext(PathFromSystem(dir.Path(file)).c_str(), 0, true, &search);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(PathToSystem(found), file);
        FreeMemory(found);
        FindFileClose(search);
    }
}

// --- FileOpen modes -----------------------------------------------------------------------

struct ModeCase {
    int32_t mode;
    bool opensExisting, opensMissing;
    const char* afterWritingToExisting; // "older" with "N" written through the file number
};

class FileOpenModes : public FileCommands, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FileOpenModes, OpenCreateAndEmptyAsTheModeSays) {
    const ModeCase& c = GetParam();
    dir.Write("existing.txt", "older");
    int32_t file = FileOpen(dir.GbkPath("existing.txt"), c.mode);
    ASSERT_EQ(file != 0, c.opensExisting);
    if (file) {
        // Every mode but 1 accepts the write.
        bool canWrite = c.mode != 1;
        EXPECT_EQ(FileWriteLines(file, {Triplet::Text("N")}), canWrite);
        FileClose(file);
    }
    // Modes 2, 3, 5 and 6 write from offset 0 without truncating: "N\r\n" overwrites "old" of
    // "older", leaving "N\r\ner". Mode 4 empties the file first.
    EXPECT_EQ(dir.Read("existing.txt"), c.afterWritingToExisting);

    int32_t created = FileOpen(dir.GbkPath("missing.txt"), c.mode);
    EXPECT_EQ(created != 0, c.opensMissing);
    EXPECT_EQ(dir.Exists("missing.txt"), c.opensMissing);
    FileClose(created);
}

// Modes 1 to 3 only open existing files; modes 4 to 6 also create missing ones.
INSTANTIATE_TEST_SUITE_P(Table, FileOpenModes,
                         ::testing::Values(ModeCase{1, true, false, "older"}, ModeCase{2, true, false, "N\r\ner"},
                                           ModeCase{3, true, false, "N\r\ner"}, ModeCase{4, true, true, "N\r\n"},
                                           ModeCase{5, true, true, "N\r\ner"}, ModeCase{6, true, true, "N\r\ner"}),
                         [](const auto& test) { return "mode" + std::to_string(test.param.mode); });

TEST_F(FileCommands, FileOpenRefusesBadModeSharingNameAndDirectories) {
    dir.Write("a.txt", "a");
    std::string name = dir.GbkPath("a.txt");
    // Modes 0 and 7 lie outside 1 to 6, and sharing values 0 and 5 lie outside 1 to 4. Each
    // refusal, like an empty name or a directory, returns 0 and must leave the file untouched.
    EXPECT_EQ(FileOpen(name, 7), 0);
    EXPECT_EQ(FileOpen(name, 0), 0);
    EXPECT_EQ(FileOpen(name, 1, 0), 0);
    EXPECT_EQ(FileOpen(name, 1, 5), 0);
    EXPECT_EQ(FileOpen("", 4), 0);
    EXPECT_EQ(FileOpen(dir.GbkPath(""), 1), 0);
    EXPECT_EQ(dir.Read("a.txt"), "a");
}

TEST_F(FileCommands, FileOpenDefaultsToReadWriteOfAnExistingFile) {
    dir.Write("a.txt", "abc");
    Triplet missing[] = {Triplet::Text(nullptr)};
    std::string missingName = dir.GbkPath("none.txt");
    missing[0] = Triplet::Text(missingName.c_str());
    // Only the name is passed, so the mode falls to its default. The missing file stays missing,
    // so the default does not create.
    EXPECT_EQ(CallCoreCommand(core::FileOpen, 1, missing).asInt(), 0);
    EXPECT_FALSE(dir.Exists("none.txt"));

    std::string name = dir.GbkPath("a.txt");
    Triplet args[] = {Triplet::Text(name.c_str())};
    int32_t file = CallCoreCommand(core::FileOpen, 1, args).asInt();
    ASSERT_NE(file, 0);
    EXPECT_TRUE(FileWriteLines(file, {Triplet::Text("")}));
    FileClose(file);
    // The default opens the file for writing from the start without truncating: the empty line
    // puts "\r\n" over "ab" of "abc", leaving "\r\nc".
    EXPECT_EQ(dir.Read("a.txt"), "\r\nc");
}

// --- Sharing ------------------------------------------------------------------------------------

struct SharingCase {
    const char* name;
    // Sharing values as the case names use them: 1 shares everything, 2 denies reading, 3 denies
    // writing and 4 denies both. Mode 1 only reads and mode 2 only writes.
    int32_t firstMode, firstSharing, secondMode, secondSharing;
    bool secondOpens;
};

// Lets gtest show a failing case by its name instead of its bytes.
void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

class FileSharingCases : public FileCommands, public ::testing::WithParamInterface<SharingCase> {};

TEST_P(FileSharingCases, SecondOpenHonoursTheFirst) {
    const SharingCase& c = GetParam();
    dir.Write("s.txt", "keep");
    std::string name = dir.GbkPath("s.txt");
    int32_t first = FileOpen(name, c.firstMode, c.firstSharing);
    ASSERT_NE(first, 0);
    int32_t second = FileOpen(name, c.secondMode, c.secondSharing);
    EXPECT_EQ(second != 0, c.secondOpens);
    // If the second open failed, this closes 0, which FileClose ignores like any unknown number.
    FileClose(second);
    FileClose(first);
    // Once the first is closed nothing stands in the way.
    int32_t again = FileOpen(name, c.secondMode, c.secondSharing);
    EXPECT_NE(again, 0);
    FileClose(again);
}

// A second open must fit both ways. It is refused if the first open denies the access it asks for,
// and also if its own sharing denies an access the first already holds.
INSTANTIATE_TEST_SUITE_P(Table, FileSharingCases,
                         ::testing::Values(SharingCase{"readersShare", 1, 1, 1, 1, true},
                                           SharingCase{"writersShareWhenAllowed", 3, 1, 2, 1, true},
                                           SharingCase{"denyWriteLetsReaders", 1, 3, 1, 1, true},
                                           SharingCase{"denyWriteStopsWriters", 1, 3, 2, 1, false},
                                           SharingCase{"denyWriteStopsCreatingWriters", 5, 3, 6, 1, false},
                                           SharingCase{"denyReadStopsReaders", 2, 2, 1, 1, false},
                                           SharingCase{"denyReadLetsWriters", 2, 2, 2, 1, true},
                                           SharingCase{"denyAllStopsReaders", 3, 4, 1, 1, false},
                                           SharingCase{"denyAllStopsWriters", 3, 4, 2, 1, false},
                                           SharingCase{"cannotDenyWriteToAnOpenWriter", 3, 1, 1, 3, false},
                                           SharingCase{"cannotDenyReadToAnOpenReader", 1, 1, 2, 2, false},
                                           SharingCase{"mayDenyReadToAWriteOnlyOpen", 2, 1, 2, 2, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(FileCommands, EmptyingModeRefusedBySharingLeavesTheContent) {
    dir.Write("s.txt", "keep");
    // The first open denies everything with sharing 4, so mode 4 is refused. The refusal comes
    // before the emptying, so "keep" survives.
    int32_t first = FileOpen(dir.GbkPath("s.txt"), 1, 4);
    ASSERT_NE(first, 0);
    EXPECT_EQ(FileOpen(dir.GbkPath("s.txt"), 4), 0);
    EXPECT_EQ(dir.Read("s.txt"), "keep");
    FileClose(first);
}

// --- Numbers, closing, writing ----------------------------------------------------------------

TEST_F(FileCommands, NumbersAreNonZeroDistinctAndDeadOnceClosed) {
    dir.Write("a.txt", "");
    // a.txt exists and b.txt does not; mode 5 opens the first and creates the second.
    int32_t a = FileOpen(dir.GbkPath("a.txt"), 5);
    int32_t b = FileOpen(dir.GbkPath("b.txt"), 5);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    FileClose(a);
    // A closed number is dead: the write fails and a.txt stays empty.
    EXPECT_FALSE(FileWriteLines(a, {Triplet::Text("x")}));
    EXPECT_TRUE(FileWriteLines(b, {Triplet::Text("y")}));
    FileClose(a);     // closing again is ignored
    FileClose(12345); // as is a number never handed out
    FileClose(b);
    EXPECT_EQ(dir.Read("a.txt"), "");
    EXPECT_EQ(dir.Read("b.txt"), "y\r\n");
}

TEST_F(FileCommands, WriteLinesFormsEachValueTextAndSkipsValuesWithoutOne) {
    int32_t file = FileOpen(dir.GbkPath("out.txt"), 4);
    ASSERT_NE(file, 0);
    std::string gbk = Gbk("快递");
    ByteSet bytes = ByteSet::Copy(std::string_view("bytes"));
    // Byte 200 prints unsigned, Long 1 << 40 as 1099511627776 and Double 2.0 as "2". Bool true
    // prints as 真, and DateTime 45356 as the date expected below. The thirteen values yield eleven
    // lines: the byte set, the sub-pointer and the null text together add only the final empty
    // line.
    EXPECT_TRUE(
        FileWriteLines(file, {Triplet::Text(gbk.c_str()), Triplet::Text(""), Triplet::Int(-7), Triplet::Short(3),
                              Triplet::Byte(200), Triplet::Long(1LL << 40), Triplet::Float(0.5f), Triplet::Double(2.0),
                              Triplet::Bool(true), Triplet::DateTime(45356), Triplet::ByteSet(bytes.get()),
                              Triplet::Of(1, kTypeSubPointer), Triplet::Text(nullptr)}));
    EXPECT_TRUE(FileWriteLines(file, std::span<const Triplet>())); // nothing to write is no failure
    FileClose(file);
    std::string expected = gbk + "\r\n" + "\r\n" + "-7\r\n3\r\n200\r\n1099511627776\r\n0.5\r\n2\r\n" + Gbk("真") +
                           "\r\n" + Gbk("2024年3月5日") + "\r\n" + "\r\n";
    EXPECT_EQ(dir.Read("out.txt"), expected);
}

TEST_F(FileCommands, WriteLinesToAnUnregisteredNumberWritesNothing) {
    // 0 is never handed out, and 99 was never opened in this fresh runtime.
    EXPECT_FALSE(FileWriteLines(0, {Triplet::Text("x")}));
    EXPECT_FALSE(FileWriteLines(99, {Triplet::Text("x")}));
}

TEST_F(FileCommands, WriteLinesToAFullDeviceFails) {
    // Mode 2 opens the existing device without creating it. Every write to it fails, so
    // FileWriteLines must report false.
    int32_t file = FileOpen("/dev/full", 2);
    ASSERT_NE(file, 0);
    EXPECT_FALSE(FileWriteLines(file, {Triplet::Text("lost")}));
    FileClose(file);
}

// Caps the size of files this process may write, so a write stops part-way.
class FileSizeLimit {
public:
    // Only the soft limit changes. SIGXFSZ is ignored while the cap holds, so an over-limit write
    // fails with an error instead of ending the process. The destructor restores the limit and the
    // handler.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(FileCommands, FailedWriteLinesPutsPositionAndLengthBack) {
    int32_t file = FileOpen(dir.GbkPath("log.txt"), 4);
    ASSERT_NE(file, 0);
    ASSERT_TRUE(FileWriteLines(file, {Triplet::Text("first")}));
    {
        FileSizeLimit limit(10); // room for three more bytes only
        // "first\r\n" already fills 7 of the 10 allowed bytes, so the long line can be written
        // only in part. The failed write must cut the file back to 7 bytes and put the position
        // there.
        EXPECT_FALSE(FileWriteLines(file, {Triplet::Text("a line too long to fit")}));
        EXPECT_EQ(dir.Read("log.txt"), "first\r\n");
    }
    // This line landing right after "first\r\n", with no leftover bytes or gap, shows that the
    // position was put back.
    EXPECT_TRUE(FileWriteLines(file, {Triplet::Text("next")}));
    FileClose(file);
    EXPECT_EQ(dir.Read("log.txt"), "first\r\nnext\r\n");
}

} // namespace
} // namespace rt
