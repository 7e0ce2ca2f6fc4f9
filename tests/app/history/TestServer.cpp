/*
 * Gives each test its own database on the server named by PARCEL_TEST_POSTGRES. The constructor
 * builds a name from random digits and creates that database through Admin, recording success in
 * ok_, and the destructor drops it only when ok_ is set. Admin connects to the database named in
 * the server's address, not to the scratch one, runs one statement and then removes its connection
 * again.
 */
#include "TestServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace history_test {

std::optional<history::Location> TestServer() {
    const char* address = std::getenv("PARCEL_TEST_POSTGRES");
    // An unset or empty variable, or an address that ParseLocation rejects, all mean the run has
    // no server.
    if (!address || !*address)
        return std::nullopt;
    auto location = history::ParseLocation(address);
    return location ? std::optional<history::Location>(*location) : std::nullopt;
}

ScratchDatabase::ScratchDatabase() {
    auto server = TestServer();
    if (!server)
        return;
    location_ = *server;
    std::random_device random;
    // The name is only digits, e.g. parcel_test_ then 123456789 then 321, so Admin can put it into
    // SQL unquoted.
    location_.database = "parcel_test_" + std::to_string(random()) + std::to_string(random() % 1000);
    ok_ = Admin("CREATE DATABASE " + location_.database);
}

ScratchDatabase::~ScratchDatabase() {
    if (ok_)
        Admin("DROP DATABASE " + location_.database + " WITH (FORCE)");
}

// Database names cannot be bound values; these are made here of letters and digits.
bool ScratchDatabase::Admin(const std::string& sql) {
    auto server = TestServer();
    // Using the object's address keeps connection names apart when several scratch databases live
    // in one process.
    QString name = QStringLiteral("scratch-admin-%1").arg(reinterpret_cast<quintptr>(this));
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromStdString(server->host));
        // A port of 0 is left unset, so the driver's default port is used.
        if (server->port)
            db.setPort(server->port);
        db.setDatabaseName(QString::fromStdString(server->database));
        db.setUserName(QString::fromStdString(server->user));
        if (db.open()) {
            QSqlQuery query(db);
            done = query.exec(QString::fromStdString(sql));
            if (!done)
                std::fprintf(stderr, "%s: %s\n", sql.c_str(), query.lastError().text().toUtf8().constData());
        } else {
            std::fprintf(stderr, "test server: %s\n", db.lastError().text().toUtf8().constData());
        }
        db.close();
    }
    // This runs after the scope has closed, so db and its query are already destroyed when the
    // connection is removed.
    QSqlDatabase::removeDatabase(name);
    return done;
}

} // namespace history_test
