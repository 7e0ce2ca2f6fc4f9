/*
 * Works out the schema version the build's migrations reach, picks and orders the migrations a
 * database still needs, and splits a migration's text into statements. All three read the list
 * that SchemaFiles returns.
 */
#include "Schema.h"

#include <algorithm>

namespace history {

// With no schema files the result is 0, the version of an empty database.
int CurrentSchemaVersion() {
    int version = 0;
    for (const SchemaFile& file : SchemaFiles())
        version = std::max(version, file.version);
    return version;
}

std::vector<SchemaFile> MigrationsAfter(int version) {
    std::vector<SchemaFile> files;
    for (const SchemaFile& file : SchemaFiles())
        if (file.version > version)
            files.push_back(file);
    // SchemaFiles keeps build order, so the files are sorted to run lowest version first.
    std::sort(files.begin(), files.end(),
              [](const SchemaFile& a, const SchemaFile& b) { return a.version < b.version; });
    return files;
}

// A statement's first line loses its leading blanks, later lines keep their indent, and every line
// loses its trailing blanks.
std::vector<std::string> Statements(std::string_view text) {
    std::vector<std::string> statements;
    std::string current;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t first = line.find_first_not_of(" \t\r");
        // Only whole lines starting with "--" are dropped; "--" after code stays in the statement.
        if (first == std::string_view::npos || line.substr(first).starts_with("--"))
            continue;
        size_t last = line.find_last_not_of(" \t\r");
        line = line.substr(0, last + 1);
        if (current.empty())
            current.append(line.substr(first));
        else
            current.append("\n").append(line);
        if (line.ends_with(';')) {
            // Drops the closing ';': "CREATE TABLE t (" then "  a INT);" becomes "CREATE TABLE t
            // (\n  a INT)".
            current.pop_back();
            statements.push_back(std::move(current));
            current.clear();
        }
    }
    // Text after the last ';' still counts as a statement.
    if (!current.empty())
        statements.push_back(std::move(current));
    return statements;
}

} // namespace history
