// The open step of a history on a PostgreSQL server through Qt's QPSQL driver. The
// password is never passed: the client library reads it from the user's password file
// (~/.pgpass, or PGPASSFILE).

#include "Database.h"
#include "Schema.h"

#include <QStringList>

namespace history {
namespace {

// How long the login may take before the server counts as unreachable.
constexpr int kConnectTimeoutSeconds = 5;

bool Mentions(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

Trouble ServerTrouble(const QSqlError& error) {
    QString state = error.nativeErrorCode();
    QString text = error.driverText() + QLatin1Char(' ') + error.databaseText();
    if (state.startsWith(QLatin1String("28")) ||
        Mentions(text, {"authentication", "password", "no pg_hba.conf entry", "role"}))
        return Trouble::LoginRefused;
    if (state == QLatin1String("53100"))
        return Trouble::DiskFull;
    if (state == QLatin1String("25006"))
        return Trouble::ReadOnly;
    if (state == QLatin1String("3D000") || Mentions(text, {"does not exist"}))
        return Trouble::CannotOpen;
    if (error.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08")) || state.isEmpty())
        return Trouble::Unreachable;
    return Trouble::Failed;
}

bool Database::OpenServer(const Location& location, int* version, std::string* reason) {
    db_.setHostName(QString::fromStdString(location.host));
    if (location.port)
        db_.setPort(location.port);
    db_.setDatabaseName(QString::fromStdString(location.database));
    if (!location.user.empty())
        db_.setUserName(QString::fromStdString(location.user));
    db_.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds));
    if (!db_.open()) {
        *reason = ReasonOf(db_.lastError());
        return false;
    }
    // Whether the database held anything is looked at before its version: another desktop
    // may commit the first migration in between, and its tables must not then look foreign.
    const bool empty = db_.tables().isEmpty();
    if (!ReadVersion(version)) {
        *reason = ReasonOf(lastError_);
        return false;
    }
    if (*version < 0 || (*version == 0 && !empty)) {
        *reason = ReasonOf(Trouble::NotOurs);
        return false;
    }
    return true;
}

} // namespace history
