#pragma once

// The history schema as numbered migrations: schema/schema-N.sql takes a database from
// version N-1 to N (an empty database is version 0). A one-row table history_schema holds
// the version a database is at.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace history {

struct SchemaFile {
    int version;
    const char* text;
};

// Every migration, in the order the build found them (see Migrations for the order to run).
std::span<const SchemaFile> SchemaFiles();
// The version the migrations lead to.
int CurrentSchemaVersion();
// The migrations that take a database at `version` to the current one, in order.
std::vector<SchemaFile> MigrationsAfter(int version);
// The statements of a schema file: each ends with ';' at the end of a line; comment lines
// (starting with --) and blank lines are dropped.
std::vector<std::string> Statements(std::string_view text);

inline constexpr std::string_view kVersionTable = "history_schema";

} // namespace history
