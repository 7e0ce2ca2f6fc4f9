#pragma once

// The user's settings: an INI file `parcelq/parcelq.ini` in the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config), kept through the platform's settings store.
// Keys and values are UTF-8; a key may hold '/' to name a group. Every call opens the
// file afresh, so a change made by another process (or a test that points
// XDG_CONFIG_HOME elsewhere) is seen by the next call. Any thread may call these.
//
// A settings file that is not a regular file (a FIFO would hold every read, a device
// would never end) or is larger than kSettingsFileCap is never opened: reads find
// nothing, writes fail, and SettingsFileProblem says why.

#include <optional>
#include <string>
#include <string_view>

namespace rt {

inline constexpr long long kSettingsFileCap = 1024 * 1024;

// Why the settings file is not used (UTF-8), or the empty text when it is usable or absent.
std::string SettingsFileProblem();
// The value stored under the key, or nothing when the file has no such key.
std::optional<std::string> ReadSetting(std::string_view key);
// Stores the value under the key and writes the file at once; false when it could not be written.
bool WriteSetting(std::string_view key, std::string_view value);
// The tool's own folder in the user's configuration folder (UTF-8), created when missing.
std::string UserConfigFolder();

} // namespace rt
