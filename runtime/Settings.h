#pragma once

// The user's settings: an INI file `parcelq/parcelq.ini` in the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config), kept through the platform's settings store.
// Keys and values are UTF-8; a key may hold '/' to name a group. Every call opens the
// file afresh, so a change made by another process (or a test that points
// XDG_CONFIG_HOME elsewhere) is seen by the next call. Any thread may call these.

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The value stored under the key, or nothing when the file has no such key.
std::optional<std::string> ReadSetting(std::string_view key);
// Stores the value under the key and writes the file at once; false when it could not be written.
bool WriteSetting(std::string_view key, std::string_view value);
// The tool's own folder in the user's configuration folder (UTF-8), created when missing.
std::string UserConfigFolder();

} // namespace rt
