#pragma once

// A small modal dialog of labelled text fields with 确定 and 取消. 确定 first asks the
// caller to check the values: a refusal's message shows in the dialog, which stays
// open, so a bad value is never taken. The active window owns the dialog.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace units {

struct SettingsField {
    std::string label; // UTF-8
    std::string value; // UTF-8, the field's text when the dialog opens
};

// The message that refuses the values, or empty when they are taken.
using SettingsCheck = std::function<std::string(const std::vector<std::string>& values)>;

// The fields' texts when the user confirmed and the check took them; nothing when cancelled.
std::optional<std::vector<std::string>>
ShowSettingsDialog(const std::string& title, const std::vector<SettingsField>& fields, const SettingsCheck& check);

} // namespace units
