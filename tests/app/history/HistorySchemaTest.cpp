// The schema: its files split into statements, an empty file migrated to the current
// version, a second open that finds it done.

#include "HistoryFixture.h"

#include "app/history/Schema.h"

namespace history_test {
namespace {

TEST(HistorySchemaFiles, StatementsEndAtASemicolonAtALineEndAndSkipComments) {
    auto statements = history::Statements("-- a comment\n"
                                          "CREATE TABLE t (\n"
                                          "    a INTEGER, -- the key\n"
                                          "    b TEXT\n"
                                          ");\n"
                                          "\n"
                                          "  CREATE INDEX i ON t (a);  \r\n"
                                          "INSERT INTO t VALUES (1, 'x')");
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0], "CREATE TABLE t (\n    a INTEGER, -- the key\n    b TEXT\n)");
    EXPECT_EQ(statements[1], "CREATE INDEX i ON t (a)");
    EXPECT_EQ(statements[2], "INSERT INTO t VALUES (1, 'x')");
}

TEST(HistorySchemaFiles, MigrationsRunInVersionOrderFromTheOneAfterTheDatabases) {
    auto all = history::MigrationsAfter(0);
    ASSERT_FALSE(all.empty());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].version, static_cast<int>(i) + 1);
    EXPECT_EQ(all.back().version, history::CurrentSchemaVersion());
    EXPECT_TRUE(history::MigrationsAfter(history::CurrentSchemaVersion()).empty());
}

class HistorySchemaTest : public HistoryFixture {};

TEST_F(HistorySchemaTest, AMissingOrEmptyFileGetsTheCurrentSchemaInWriteAheadMode) {
    for (bool emptyFileFirst : {false, true}) {
        std::string file = Path(emptyFileFirst ? "empty.sqlite" : "missing/sub/history.sqlite");
        if (emptyFileFirst)
            WriteBytes(file, "");
        auto store = Open(file);
        ASSERT_TRUE(store) << file;
        store.reset();
        Peek peek(file);
        EXPECT_EQ(peek.Scalar("SELECT version FROM history_schema").toInt(), history::CurrentSchemaVersion());
        EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM history_schema").toInt(), 1);
        for (const char* table : {"number_list", "list_source", "list_number", "number_query", "trace_entry"})
            EXPECT_TRUE(peek.Scalar(std::string("SELECT COUNT(*) FROM ") + table).isValid())
                << table << ": " << peek.LastError();
        EXPECT_EQ(peek.Scalar("PRAGMA journal_mode").toString().toStdString(), "wal");
    }
}

class HistorySchemaOnBackendTest : public HistoryBackendTest {};
HISTORY_ON_EVERY_BACKEND(HistorySchemaOnBackendTest);

TEST_P(HistorySchemaOnBackendTest, AnEmptyDatabaseIsMigratedOnceAndKeepsItsRowsWhenReopened) {
    {
        auto store = Open(Where());
        ASSERT_TRUE(store);
        store->RecordList({"a.txt"}, {"P1", "P2"});
    }
    {
        Peek peek(Where());
        EXPECT_EQ(peek.Scalar("SELECT version FROM history_schema").toInt(), history::CurrentSchemaVersion());
        for (const char* table : {"number_list", "list_source", "list_number", "number_query", "trace_entry"})
            EXPECT_TRUE(peek.Scalar(std::string("SELECT COUNT(*) FROM ") + table).isValid())
                << table << ": " << peek.LastError();
    }
    auto store = Open(Where());
    ASSERT_TRUE(store);
    auto list = store->LastList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows.size(), 2u);
    store.reset();
    Peek peek(Where());
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM history_schema").toInt(), 1);
}

} // namespace
} // namespace history_test
