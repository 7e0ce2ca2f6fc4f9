#pragma once

// The 设置… menu item: the settings dialog over the stored settings (numbers at once,
// rate ceiling, retries, service address, then the days that make a parcel stalled and
// the refresh interval). What the user confirms is stored and
// applies from the next batch; a bad value is refused in the dialog with its range.

#include "runtime/files/Status.h"
#include "units/SettingsDialog.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

std::optional<int64_t> OnSettingsChosen(std::span<const uint64_t> args);

// The dialog's fields as stored (defaults for absent ones), labels with their ranges.
std::vector<units::SettingsField> SettingsFields();
// Ok when all values can be stored, else the refusal of the first bad one.
rt::Status CheckSettings(const std::vector<std::string>& values);
// Stores checked values; false when the settings file could not be written.
bool StoreSettings(const std::vector<std::string>& values);

} // namespace app
