// The open step of a history file: SQLite through Qt's QSQLITE driver.

#include "Database.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QVariant>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace history {
namespace {

// SQLite's primary result codes that say more than "failed".
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

// How long a statement waits for another process's lock before the file counts as locked.
constexpr int kBusyTimeoutMs = 3000;
// The connection's page cache (SQLite's default is 2,000 KiB).
constexpr int kCacheKibibytes = 256;

constexpr char kSqliteHeader[16] = "SQLite format 3";

// False when the file exists, is not empty and does not start as a SQLite database does.
bool LooksLikeSqlite(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, sizeof kSqliteHeader> head{};
    file.read(head.data(), head.size());
    return file.gcount() == 0 || (file.gcount() == static_cast<std::streamsize>(head.size()) &&
                                  std::memcmp(head.data(), kSqliteHeader, sizeof kSqliteHeader) == 0);
}

} // namespace

bool NoRoomBeside(const std::string& path) {
    // Less than one of SQLite's largest pages left for an ordinary user.
    constexpr unsigned long long kRoomNeeded = 64 * 1024;
    struct statvfs space {};
    std::filesystem::path file(path);
    std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    return !path.empty() && ::statvfs(folder.c_str(), &space) == 0 &&
           static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kRoomNeeded;
}

Trouble SqliteTrouble(const QSqlError& error) {
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case kSqliteBusy:
    case kSqliteLocked:
        return Trouble::Locked;
    case kSqliteReadOnly:
        return Trouble::ReadOnly;
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return Trouble::Corrupt;
    case kSqliteFull:
        return Trouble::DiskFull;
    case kSqliteCantOpen:
        return Trouble::CannotOpen;
    default:
        return Trouble::Failed;
    }
}

bool Database::OpenSqlite(const std::string& path, int* version, std::string* reason) {
    file_ = path;
    std::error_code ec;
    std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    struct stat info {};
    bool exists = ::stat(path.c_str(), &info) == 0;
    // What can be told without opening is told first, so that nothing (not even a journal
    // beside it) is made for a file the tool will not use.
    if (exists && !S_ISREG(info.st_mode)) {
        *reason = ReasonOf(Trouble::CannotOpen);
        return false;
    }
    if (exists && !LooksLikeSqlite(path)) {
        *reason = ReasonOf(::access(path.c_str(), R_OK) == 0 ? Trouble::NotOurs : Trouble::CannotOpen);
        return false;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        *reason = ReasonOf(::access(path.c_str(), R_OK) == 0 ? Trouble::ReadOnly : Trouble::CannotOpen);
        return false;
    }
    db_.setDatabaseName(QString::fromStdString(path));
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db_.open()) {
        *reason = ReasonOf(db_.lastError());
        return false;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    bool read = query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && query.next();
    if (!read) {
        *reason = ReasonOf(query.lastError());
        return false;
    }
    bool empty = query.value(0).toLongLong() == 0;
    query.finish();
    if (!ReadVersion(version)) {
        *reason = ReasonOf(lastError_);
        return false;
    }
    if (!empty && *version <= 0) {
        *reason = ReasonOf(Trouble::NotOurs);
        return false;
    }
    if (*version > CurrentSchemaVersion()) {
        *reason = ReasonOf(Trouble::Newer);
        return false;
    }
    // Ours (or empty) from here on: write-ahead logging, so that readers never wait for the
    // writer and a killed writer leaves the file whole; a commit reaches the operating
    // system before it returns, which is what survives a killed process.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        *reason = ReasonOf(query.lastError());
        return false;
    }
    // The mode stays as it was when the file cannot be written.
    if (query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        *reason = ReasonOf(Trouble::ReadOnly);
        return false;
    }
    query.finish();
    // A small page cache: the writer appends at the right edge of each table and index and
    // the reads walk their rows once, so a few dozen pages serve both, where the default
    // cache grows the heap page by page over the first long batch. Taking the write lock
    // once tells a file that stays locked, or cannot be written, now rather than in the
    // middle of a batch.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !query.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKibibytes)) || !Exec("BEGIN IMMEDIATE") ||
        !Exec("ROLLBACK")) {
        *reason = ReasonOf(query.lastError().isValid() ? query.lastError() : lastError_);
        return false;
    }
    return true;
}

} // namespace history
