#pragma once

// The PostgreSQL server a test run may provide: PARCEL_TEST_POSTGRES holds its address
// (postgresql://user@host:port/dbname, the password in PGPASSFILE) and the role may make
// databases. Each test that uses it gets a database of its own, dropped afterwards.

#include "app/history/HistoryLocation.h"

#include <optional>
#include <string>

namespace history_test {

// The server's address, or nothing when the run has none.
std::optional<history::Location> TestServer();

class ScratchDatabase {
public:
    // A new empty database on the test server (none without a server; see ok()).
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool ok() const { return ok_; }
    const history::Location& location() const { return location_; }
    // The address as the tool's setting takes it.
    std::string Address() const { return history::Describe(location_); }

private:
    bool Admin(const std::string& sql);

    history::Location location_;
    bool ok_ = false;
};

} // namespace history_test
