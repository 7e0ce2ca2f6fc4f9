/*
 * Helpers for the history store tests. Peek opens its own Qt SQL connection to a SQLite file or a
 * PostgreSQL server, so a test can inspect or tamper with the database outside the store.
 * HistoryFixture gives each test a fresh temporary folder, opens stores through
 * history::OpenHistory and reads or writes raw file bytes. HistoryBackendTest runs the same tests
 * over SQLite and PostgreSQL, and the PostgreSQL case needs a test server. A global environment
 * keeps a QCoreApplication alive for the whole run.
 */
#include "HistoryFixture.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace history_test {

// The connection name comes from this object's address, so Peeks that are alive at the same time
// never share a connection. The 10 s busy timeout lets a Peek wait out the store's lock rather
// than fail at once.
Peek::Peek(const std::string& path)
    : name_(QStringLiteral("peek-%1").arg(reinterpret_cast<quintptr>(this))),
      db_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_)) {
    db_.setDatabaseName(QString::fromStdString(path));
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    db_.open();
}

// Only the Server kind uses QPSQL; a port of 0 keeps the driver's default. A failed open is kept
// in error_ for LastError.
Peek::Peek(const history::Location& location) : name_(QStringLiteral("peek-%1").arg(reinterpret_cast<quintptr>(this))) {
    if (location.kind != history::Location::Kind::Server) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(QString::fromStdString(location.path));
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db_.setHostName(QString::fromStdString(location.host));
        if (location.port)
            db_.setPort(location.port);
        db_.setDatabaseName(QString::fromStdString(location.database));
        db_.setUserName(QString::fromStdString(location.user));
    }
    if (!db_.open())
        error_ = db_.lastError().text().toStdString();
}

// db_ must drop its handle before removeDatabase, because Qt warns about and keeps a connection
// that is still referenced.
Peek::~Peek() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

bool Peek::Exec(const std::string& sql) {
    QSqlQuery query(db_);
    if (query.exec(QString::fromStdString(sql)))
        return true;
    error_ = query.lastError().text().toStdString();
    return false;
}

// Returns the first column of the first row, or an empty QVariant when the query fails or yields
// no rows.
QVariant Peek::Scalar(const std::string& sql) {
    QSqlQuery query(db_);
    if (query.exec(QString::fromStdString(sql)) && query.next())
        return query.value(0);
    error_ = query.lastError().text().toStdString();
    return {};
}

std::string Peek::LastError() const { return error_; }

// mkdtemp fills in the XXXXXX in place; when it fails, folder_ stays empty.
HistoryFixture::HistoryFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parcel-history-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
}

HistoryFixture::~HistoryFixture() {
    std::error_code ignored;
    // Gives the owner full rights on the folder again, in case a test took them away, so that
    // remove_all can enter it; errors are ignored.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

history::Location HistoryFixture::FileAt(const std::string& path) { return history::Location::FileAt(path); }

std::unique_ptr<history::HistoryStore> HistoryFixture::Open(const std::string& path, const std::string& desktop) {
    return Open(FileAt(path), desktop);
}

std::unique_ptr<history::HistoryStore> HistoryFixture::Open(const history::Location& location,
                                                            const std::string& desktop) {
    // A failed open fails the current test with the store's message and returns nullptr, so
    // callers can ASSERT on the pointer.
    auto opened = history::OpenHistory(location, desktop);
    EXPECT_TRUE(opened) << opened.message();
    return opened ? std::move(*opened) : nullptr;
}

std::string HistoryFixture::Refusal(const std::string& path) {
    auto opened = history::OpenHistory(FileAt(path), "desk-1");
    return opened.message();
}

std::string HistoryFixture::Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void HistoryFixture::WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void HistoryBackendTest::SetUp() {
    HistoryFixture::SetUp();
    // Only the PostgreSQL parameter needs more: a scratch database for each test, and a skip when
    // no server is configured.
    if (GetParam() != Backend::Postgres)
        return;
    if (!TestServer())
        GTEST_SKIP() << "no PostgreSQL server for this run (PARCEL_TEST_POSTGRES; ./do test starts one)";
    database_ = std::make_unique<ScratchDatabase>();
    ASSERT_TRUE(database_->ok());
}

history::Location HistoryBackendTest::Where() const {
    return database_ ? database_->location() : FileAt(Path("history.sqlite"));
}

std::string HistoryBackendTest::Address() const { return history::Describe(Where()); }

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

history::QueryResult Answer(int64_t askedAtMs, int32_t status, const std::string& cell) {
    history::QueryResult result;
    result.askedAtMs = askedAtMs;
    result.answered = true;
    result.status = status;
    result.company = "sim";
    result.traceCell = cell;
    // The first 19 characters of the cell; a shorter cell such as "x" is taken whole.
    result.latestEntryTime = cell.substr(0, 19);
    return result;
}

} // namespace history_test

namespace {

// Qt keeps a record of every thread that made a Qt object; the main thread's is released
// with the application object, which the store's users always have.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // These are static because QCoreApplication keeps references to argc and argv for as long
        // as it lives.
        static int argc = 1;
        static char name[] = "history_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QCoreApplication> application_;
};

// Registered during static initialisation; gtest takes ownership and runs SetUp before the first
// test.
const auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace
