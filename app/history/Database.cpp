/*
 * Opens one Qt SQL connection to the history database, reads its schema version and brings it up
 * to date. Open picks the driver from the location, registers the connection, runs the driver's
 * open step to get the version, then refuses a newer schema or hands an older one to Migrate.
 * Migrate and the transaction calls store each failure in lastError_, and ReasonOf turns that
 * error into the text the user sees.
 */
#include "Database.h"

#include "Schema.h"

#include <QStringList>

#include <QSqlQuery>
#include <QVariant>

namespace history {

Database::Database(Driver driver, std::string where)
    : driver_(driver), where_(std::move(where)),
      name_(QStringLiteral("parcelq-history-%1").arg(reinterpret_cast<quintptr>(this))) {}

Database::~Database() {
    if (db_.isValid())
        db_.close();
    // The handle is dropped before removeDatabase, which expects no QSqlDatabase to be using the
    // connection any longer.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<Database> Database::Open(const Location& location, std::string* reason) {
    bool server = location.kind == Location::Kind::Server;
    std::unique_ptr<Database> database(new Database(server ? Driver::Postgres : Driver::Sqlite, Describe(location)));
    const char* driverName = server ? "QPSQL" : "QSQLITE";
    // Checked before addDatabase, so a missing plugin leaves no connection registered.
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(driverName))) {
        *reason = database->ReasonOf(Trouble::NoDriver);
        return nullptr;
    }
    database->db_ = QSqlDatabase::addDatabase(QString::fromLatin1(driverName), database->name_);
    int version = 0;
    bool opened = server ? database->OpenServer(location, &version, reason)
                         : database->OpenSqlite(location.path, &version, reason);
    if (!opened)
        return nullptr;
    // A newer schema is refused before anything is written; an empty database (version 0) and
    // older versions go through Migrate.
    if (version > CurrentSchemaVersion()) {
        *reason = database->ReasonOf(Trouble::Newer);
        return nullptr;
    }
    if (version < CurrentSchemaVersion() && !database->Migrate(version, reason))
        return nullptr;
    return database;
}

bool Database::Exec(const char* sql) {
    QSqlQuery query(db_);
    if (query.exec(QString::fromUtf8(sql)))
        return true;
    lastError_ = query.lastError();
    return false;
}

bool Database::ReadVersion(int* version) {
    *version = 0;
    if (!db_.tables().contains(QString::fromLatin1(kVersionTable.data(), kVersionTable.size())))
        return true;
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM history_schema"))) {
        lastError_ = query.lastError();
        return false;
    }
    // A version table without a version row is not one this tool wrote.
    if (!query.next() || query.value(0).isNull()) {
        *version = -1;
        return true;
    }
    *version = query.value(0).toInt();
    return true;
}

bool Database::Migrate(int version, std::string* reason) {
    if (!BeginMigration()) {
        *reason = ReasonOf(lastError_);
        return false;
    }
    // Another process may have migrated while this one waited for the lock.
    bool ok = ReadVersion(&version);
    // ReadVersion gives -1 for a version table without a row; rolling back releases the lock and
    // leaves the database as it was.
    if (ok && version < 0) {
        Rollback();
        *reason = ReasonOf(Trouble::NotOurs);
        return false;
    }
    if (ok && version > CurrentSchemaVersion()) {
        Rollback();
        *reason = ReasonOf(Trouble::Newer);
        return false;
    }
    for (const SchemaFile& file : MigrationsAfter(version)) {
        for (const std::string& statement : Statements(file.text))
            ok = ok && Exec(statement.c_str());
        QSqlQuery setVersion(db_);
        // The version table is emptied and then given this file's version, so it holds one row
        // after each step.
        ok = ok && Exec("DELETE FROM history_schema");
        ok = ok && setVersion.prepare(QStringLiteral("INSERT INTO history_schema (version) VALUES (?)"));
        setVersion.addBindValue(file.version);
        if (ok && !setVersion.exec()) {
            lastError_ = setVersion.lastError();
            ok = false;
        }
    }
    if (ok && Commit())
        return true;
    // Copied first, because Rollback's fallback Exec may overwrite lastError_.
    QSqlError error = lastError_;
    Rollback();
    *reason = ReasonOf(error);
    return false;
}

bool Database::BeginMigration() {
    // SQLite takes the write lock at once (waiting out other writers); the server holds an
    // advisory lock of this tool's own number to the end of the transaction.
    if (driver_ == Driver::Sqlite)
        return Exec("BEGIN IMMEDIATE");
    return Begin() && Exec("SELECT pg_advisory_xact_lock(7012202201)");
}

bool Database::Begin() {
    if (db_.transaction())
        return true;
    lastError_ = db_.lastError();
    return false;
}

bool Database::Commit() {
    if (db_.commit())
        return true;
    lastError_ = db_.lastError();
    return false;
}

void Database::Rollback() {
    // When the driver refuses, a plain ROLLBACK statement is sent; if that fails too, its error is
    // only kept in lastError_.
    if (!db_.rollback())
        Exec("ROLLBACK");
}

bool Database::Transient(const QSqlError& error) const {
    // SQLite errors never count as transient here; only these two server codes do.
    return driver_ == Driver::Postgres &&
           (error.nativeErrorCode() == QLatin1String("40P01") || error.nativeErrorCode() == QLatin1String("40001"));
}

std::string Database::ReasonOf(const QSqlError& error) const {
    // Server errors map through ServerTrouble alone, without the disk check that SQLite errors
    // get.
    if (driver_ == Driver::Postgres)
        return ReasonOf(ServerTrouble(error));
    Trouble trouble = SqliteTrouble(error);
    // SQLite reports some writes that a full disk refused (growing its shared-memory
    // index, say) as plain input/output errors.
    if (trouble == Trouble::Failed && NoRoomBeside(file_))
        trouble = Trouble::DiskFull;
    return ReasonOf(trouble);
}

} // namespace history
