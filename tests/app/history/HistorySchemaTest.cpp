// The schema: its files split into statements, an empty file migrated to the current
// version, a second open that finds it done, a database of the first version migrated.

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
        store->RecordList({"a.txt"}, {"P1", "P2"}, {});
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

TEST_P(HistorySchemaOnBackendTest, AFirstVersionDatabaseIsMigratedWithItsRowsAndTellsWhichNumbersAreNotSent) {
    {
        Peek peek(Where());
        ASSERT_EQ(peek.LastError(), "");
        const auto files = history::MigrationsAfter(0);
        ASSERT_EQ(files.front().version, 1);
        for (const std::string& statement : history::Statements(files.front().text))
            ASSERT_TRUE(peek.Exec(statement)) << statement << ": " << peek.LastError();
        // The first version kept no mark of a number not to be sent: a never-asked stand-in
        // ("?" for what could not be read), a row answered as not sent, an empty line.
        for (const char* sql : {
                 "INSERT INTO history_schema (version) VALUES (1)",
                 "INSERT INTO number_list (list_id, desktop, loaded_at) VALUES (7, 'desk-1', 1000)",
                 "INSERT INTO list_source (list_id, position, source) VALUES (7, 0, 'a.txt')",
                 "INSERT INTO list_number (list_id, position, number) VALUES (7, 0, 'P1'), (7, 1, 'YT1?'), "
                 "(7, 2, 'YT2?x'), (7, 3, 'P4'), (7, 4, '')",
                 "INSERT INTO number_query (list_id, position, asked_at, number, answered, status, company, "
                 "trace_cell, reason, message, latest_entry_time) VALUES "
                 "(7, 2, 2000, 'YT2?x', 0, 7, '', '', '单号无法原样读取，未查询', '', ''), "
                 "(7, 3, 2100, 'P4', 1, 3, 'sim', '2026-12-13 10:00:00 x', '', 'ok', '2026-12-13 10:00:00')",
             })
            ASSERT_TRUE(peek.Exec(sql)) << sql << ": " << peek.LastError();
    }
    auto store = Open(Where());
    ASSERT_TRUE(store);
    auto list = store->LastList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->listId, 7);
    EXPECT_EQ(list->sources, std::vector<std::string>{"a.txt"});
    ASSERT_EQ(list->rows.size(), 5u);
    const std::vector<std::string> numbers{"P1", "YT1?", "YT2?x", "P4", ""};
    const std::vector<bool> sendable{true, false, false, true, false};
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(list->rows[i].number, numbers[i]) << i;
        EXPECT_EQ(list->rows[i].sendable, sendable[i]) << i;
    }
    ASSERT_TRUE(list->rows[3].latest);
    EXPECT_EQ(list->rows[3].latest->traceCell, "2026-12-13 10:00:00 x");
    EXPECT_EQ(store->UnansweredRows(7), (std::vector<int32_t>{0, 1, 2, 4}));
    // New lists keep their own mark.
    store->RecordList({"b.txt"}, {"Q1", "Q2?"}, {});
    list = store->LastList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows.size(), 2u);
    EXPECT_TRUE(list->rows[1].sendable);
    store.reset();
    Peek peek(Where());
    EXPECT_EQ(peek.Scalar("SELECT version FROM history_schema").toInt(), history::CurrentSchemaVersion());
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM list_number").toInt(), 7);
}

} // namespace
} // namespace history_test
