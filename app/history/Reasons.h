#pragma once

// Why the history cannot be used, as the user reads it (UTF-8): what is wrong, where, and
// that the tool goes on without it.

#include <string>
#include <string_view>

namespace history {

enum class Trouble {
    CannotOpen,   // the file or folder cannot be opened or made
    Corrupt,      // the file is damaged
    NotOurs,      // the file or database holds something else
    Newer,        // a newer version of the tool made it
    ReadOnly,     // it cannot be written
    Locked,       // another program holds it for more than a few seconds
    DiskFull,     // no room left
    Failed,       // a read or write failed otherwise
    NoDriver,     // the database driver is not installed
    Unreachable,  // the server does not answer
    LoginRefused, // the server refuses the login
};

// "<what>（<where>），本次不记录历史".
std::string ReasonText(Trouble trouble, std::string_view where);

} // namespace history
