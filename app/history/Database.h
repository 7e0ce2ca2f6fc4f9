#pragma once

// One connection to the history database, made, used and closed on one thread (Qt SQL
// connections belong to the thread that made them).
//
// Opening checks before it writes: a database that is damaged, not a history database,
// from a newer version of the tool, read-only or locked is refused and left exactly as it
// was. An empty database gets the schema; an older one is migrated, each step with the
// database locked against other writers, so two processes opening one database at once
// migrate it once. What differs between the drivers stays in their open steps
// (SqliteFile.cpp, ServerDatabase.cpp); everything after is portable SQL.

#include "HistoryLocation.h"
#include "Reasons.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>
#include <string>

namespace history {

enum class Driver { Sqlite, Postgres };

class Database {
public:
    // Null with the reason when the database cannot be used.
    static std::unique_ptr<Database> Open(const Location& location, std::string* reason);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase& connection() { return db_; }
    Driver driver() const { return driver_; }
    // The reason a failed statement gives the user.
    std::string ReasonOf(const QSqlError& error) const;
    std::string ReasonOf(Trouble trouble) const { return ReasonText(trouble, where_); }
    // True for the server's deadlock and serialization failures: the transaction may be tried again.
    bool Transient(const QSqlError& error) const;

    // Both sides of a write transaction; false when the database refused (see ReasonOf).
    bool Begin();
    bool Commit();
    void Rollback();
    const QSqlError& lastError() const { return lastError_; }

private:
    Database(Driver driver, std::string where);
    // The driver's open step: the connection opened and its contents checked; then the
    // version (0 when empty) or false with *reason.
    bool OpenSqlite(const std::string& path, int* version, std::string* reason);
    bool OpenServer(const Location& location, int* version, std::string* reason);
    // Takes the database from `version` to the current schema, with the database locked.
    bool Migrate(int version, std::string* reason);
    // The driver's lock for a migration: a write transaction that other writers wait for.
    bool BeginMigration();
    // The version the database is at: 0 when it has no version table; false on failure.
    bool ReadVersion(int* version);
    bool Exec(const char* sql);

    Driver driver_;
    std::string where_;
    std::string file_; // the SQLite file, for telling a full disk
    QString name_;
    QSqlDatabase db_;
    QSqlError lastError_;
};

// How each driver's errors read as troubles.
Trouble SqliteTrouble(const QSqlError& error);
// True when the file system that holds the file has (almost) no room left.
bool NoRoomBeside(const std::string& path);
Trouble ServerTrouble(const QSqlError& error);

} // namespace history
