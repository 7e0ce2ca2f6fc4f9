#pragma once

// Where the history lives: a SQLite file (by default in the user's data folder), a
// PostgreSQL server, or nowhere. Given by the settings key `history` or on the command
// line: `off`, `postgresql://[user@]host[:port]/dbname`, or a file path. The password of a
// server comes from the user's password file (~/.pgpass or PGPASSFILE), never from the
// address: an address that holds one is refused.

#include "runtime/files/Status.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace history {

struct Location {
    enum class Kind { Off, File, Server };
    Kind kind = Kind::Off;
    std::string path; // File: the path (UTF-8)
    // Server: the parts of the address; port 0 is the default port.
    std::string user;
    std::string host;
    int port = 0;
    std::string database;

    bool operator==(const Location&) const = default;

    static Location FileAt(std::string path) {
        Location location;
        location.kind = Kind::File;
        location.path = std::move(path);
        return location;
    }
};

inline constexpr std::string_view kHistorySettingKey = "history";
inline constexpr std::string_view kDesktopSettingKey = "desktop";

// $XDG_DATA_HOME/parcelq/history.sqlite, or ~/.local/share/parcelq/history.sqlite when
// XDG_DATA_HOME is unset or not absolute.
std::string DefaultHistoryPath();

// The location a setting or option names (UTF-8); empty text is the default file.
// The reason when it is refused (a malformed address, a password in it).
rt::Result<Location> ParseLocation(std::string_view text);

// The stored setting's location, else the default file; the reason when the stored value
// is refused.
rt::Result<Location> ConfiguredLocation();

// This desktop's identifier: kept in its user settings, made on first use. A team that
// shares a server restores each desktop's own last list by it.
std::string DesktopId();

// How the location reads in a message: the file path, or the address without a password.
std::string Describe(const Location& location);

} // namespace history
