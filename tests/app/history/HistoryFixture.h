#pragma once

// What the history tests share: a scratch folder, stores opened in it, and a connection
// of the test's own for looking into a file (and for holding it locked).

#include "TestServer.h"

#include "app/history/HistoryStore.h"

#include <QSqlDatabase>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace history_test {

// A connection of the calling thread to a history (a SQLite file or a database on the
// test server), closed on destruction.
class Peek {
public:
    explicit Peek(const std::string& path);
    explicit Peek(const history::Location& location);
    ~Peek();
    Peek(const Peek&) = delete;
    Peek& operator=(const Peek&) = delete;

    bool Exec(const std::string& sql);
    // The first column of the first row; an invalid value on failure.
    QVariant Scalar(const std::string& sql);
    std::string LastError() const;

private:
    QString name_;
    QSqlDatabase db_;
    std::string error_;
};

class HistoryFixture : public ::testing::Test {
protected:
    // The scratch folder is made first, so that members may name files in it.
    HistoryFixture();
    ~HistoryFixture() override;
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    static history::Location FileAt(const std::string& path);
    // A store on the file; fails the test when it cannot be opened.
    std::unique_ptr<history::HistoryStore> Open(const std::string& path, const std::string& desktop = "desk-1");
    std::unique_ptr<history::HistoryStore> Open(const history::Location& location,
                                                const std::string& desktop = "desk-1");
    // The refusal of a file that cannot be used (empty when it opened).
    std::string Refusal(const std::string& path);
    static std::string Bytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);

    std::string folder_;
};

enum class Backend { Sqlite, Postgres };

// Tests that run against both kinds of database: a file in the scratch folder, and a
// database of its own on the test server (skipped when the run has none).
class HistoryBackendTest : public HistoryFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override;
    // Where this test's history lives, and how the tool's setting names it.
    history::Location Where() const;
    std::string Address() const;

private:
    std::unique_ptr<ScratchDatabase> database_;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

#define HISTORY_ON_EVERY_BACKEND(suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName)

// A query result as the tool records it.
history::QueryResult Answer(int64_t askedAtMs, int32_t status, const std::string& cell);

} // namespace history_test
