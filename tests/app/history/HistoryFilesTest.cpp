// Files the store must not use: it refuses them with the reason and leaves every byte
// as it was.

#include "HistoryFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace history_test {
namespace {

// One way a history file can be unusable: `make` produces it at the given path through the running
// fixture, and `reasonSays` is a fragment that the refusal message must contain.
struct BadFile {
    const char* name;
    std::function<void(HistoryFixture&, const std::string&)> make;
    const char* reasonSays;
};

// The using-declarations below make the fixture's byte helpers reachable from the lambdas in
// kBadFiles, which only receive a HistoryFixture&.
class HistoryFilesTest : public HistoryFixture {
public:
    // A history file of this tool with one list in it, closed.
    void MakeHistory(const std::string& path) {
        // The store lives only until MakeHistory returns, so the file is released before the
        // caller reads or changes it.
        auto store = Open(path);
        ASSERT_TRUE(store);
        store->RecordList({"a.txt"}, {"P1", "P2"}, {});
    }
    using HistoryFixture::Bytes;
    using HistoryFixture::WriteBytes;
};

const BadFile kBadFiles[] = {
    {"not a database",
     [](HistoryFixture&, const std::string& path) { std::ofstream(path, std::ios::binary) << "P0001\nP0002\n"; },
     "不是本工具"},
    {"another program's database",
     [](HistoryFixture&, const std::string& path) {
         // Peek writes a well-formed SQLite file that lacks the tool's own tables, so the refusal
         // has to come from the content and not from the file format.
         Peek peek(path);
         ASSERT_TRUE(peek.Exec("CREATE TABLE songs (title TEXT)"));
         ASSERT_TRUE(peek.Exec("INSERT INTO songs VALUES ('x')"));
     },
     "不是本工具"},
    {"from a newer version",
     [](HistoryFixture& fixture, const std::string& path) {
         // The cast holds because the only caller passes *this from a HistoryFilesTest.
         static_cast<HistoryFilesTest&>(fixture).MakeHistory(path);
         Peek peek(path);
         ASSERT_TRUE(peek.Exec("UPDATE history_schema SET version = 999"));
     },
     "更新版本"},
    {"damaged",
     [](HistoryFixture& fixture, const std::string& path) {
         auto& test = static_cast<HistoryFilesTest&>(fixture);
         test.MakeHistory(path);
         // The first page's table of contents (after the 100-byte file header) overwritten.
         std::string bytes = HistoryFilesTest::Bytes(path);
         // Checks that bytes 100 to 399 exist before they are overwritten with 0xA5.
         ASSERT_GT(bytes.size(), 400u);
         for (size_t i = 100; i < 400; ++i)
             bytes[i] = static_cast<char>(0xA5);
         HistoryFilesTest::WriteBytes(path, bytes);
     },
     "损坏"},
};

TEST_F(HistoryFilesTest, RefusesAFileItCannotUseAndLeavesItByteForByte) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        std::string file = Path(std::string(bad.name) + ".sqlite");
        bad.make(*this, file);
        std::string before = Bytes(file);
        // A file that is not empty makes the byte-for-byte comparison after the refusal
        // meaningful.
        ASSERT_FALSE(before.empty());
        std::string refusal = Refusal(file);
        EXPECT_NE(refusal.find(bad.reasonSays), std::string::npos) << refusal;
        // The refusal has to name the offending file's full path as well as the reason.
        EXPECT_NE(refusal.find(file), std::string::npos) << refusal;
        EXPECT_EQ(Bytes(file), before);
    }
}

TEST_F(HistoryFilesTest, AFileLockedByAnotherWriterIsRefusedAfterTheWaitAndLeftAsItWas) {
    std::string file = Path("history.sqlite");
    MakeHistory(file);
    Peek holder(file);
    // The exclusive transaction holds the lock on the file while Refusal waits and then gives up.
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE")) << holder.LastError();
    std::string before = Bytes(file);
    std::string refusal = Refusal(file);
    EXPECT_NE(refusal.find("占用"), std::string::npos) << refusal;
    EXPECT_EQ(Bytes(file), before);
    // Releasing the lock lets the next Refusal return "", which is what an open that succeeds
    // gives.
    holder.Exec("ROLLBACK");
    // Once the lock is gone the same file opens.
    EXPECT_EQ(Refusal(file), "");
}

TEST_F(HistoryFilesTest, AFolderInThePlaceOfTheFileIsRefused) {
    std::string file = Path("history.sqlite");
    std::filesystem::create_directory(file);
    EXPECT_NE(Refusal(file).find("无法打开"), std::string::npos);
}

TEST_F(HistoryFilesTest, ALockThatOutlastsTheWaitMakesTheStoreUnavailableAndSaysWhyOnce) {
    std::string file = Path("history.sqlite");
    auto store = Open(file);
    ASSERT_TRUE(store);
    auto list = store->RecordList({"a.txt"}, {"P1", "P2"}, {});
    // The list is flushed to disk before the lock is taken, so only the query below meets the
    // lock.
    store->Flush();
    Peek holder(file);
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE")) << holder.LastError();
    store->RecordQuery(list, 0, "P1", Answer(1000, 3, "x"), {});
    store->Flush();
    EXPECT_FALSE(store->Available());
    auto reason = store->TakeUnavailableReason();
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("占用"), std::string::npos) << *reason;
    EXPECT_NE(reason->find(file), std::string::npos) << *reason;
    // The reason is handed out once; a second take comes back empty.
    EXPECT_FALSE(store->TakeUnavailableReason());
    holder.Exec("ROLLBACK");
    // From then on nothing is written or read.
    store->RecordQuery(list, 1, "P2", Answer(2000, 3, "y"), {});
    store->Flush();
    EXPECT_FALSE(store->LastList());
    Peek look(file);
    // Neither the query recorded under the lock nor the one recorded after it reached the file.
    EXPECT_EQ(look.Scalar("SELECT COUNT(*) FROM number_query").toInt(), 0);
}

} // namespace
} // namespace history_test
