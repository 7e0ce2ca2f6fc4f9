/*
 * Describes each watch setting by a table row whose member pointer names the WatchSettings field
 * it fills. Parsing, the range label and loading from the store are all driven by that row.
 */
#include "WatchSettings.h"

#include "runtime/Settings.h"

#include <charconv>

namespace app {
namespace {

constexpr WatchSetting kWatchSettings[] = {
    {"stalled_days", "停滞提醒天数", 1, 30, false, 3, &WatchSettings::stalledDays},
    {"refresh_minutes", "自动刷新间隔（分钟）", 10, 1440, true, 0, &WatchSettings::refreshMinutes},
};

} // namespace

std::span<const WatchSetting> WatchSettingList() { return kWatchSettings; }

rt::Result<int32_t> ParseWatchSetting(const WatchSetting& setting, std::string_view text) {
    int32_t value = -1;
    const char* end = text.data() + text.size();
    // Only digits pass, so signs, spaces and empty text leave the value at -1, which is refused; a
    // from_chars overflow resets it to -1 as well.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        auto [stop, status] = std::from_chars(text.data(), end, value);
        if (status != std::errc() || stop != end)
            value = -1;
    }
    // For example, refresh_minutes accepts 0 and 10 to 1440 but refuses 5, while stalled_days
    // refuses 0.
    if ((value >= setting.low && value <= setting.high) || (value == 0 && setting.zeroTurnsOff))
        return value;
    return rt::Status::Error(std::string(setting.label) + "须为 " + (setting.zeroTurnsOff ? "0（关闭）或 " : "") +
                             std::to_string(setting.low) + " 到 " + std::to_string(setting.high) + " 之间的整数");
}

std::string WatchSettingRange(const WatchSetting& setting) {
    return std::string("（") + (setting.zeroTurnsOff ? "0 为关闭，或 " : "") + std::to_string(setting.low) + "–" +
           std::to_string(setting.high) + "）";
}

rt::Result<WatchSettings> StoredWatchSettings() {
    WatchSettings settings;
    for (const WatchSetting& setting : kWatchSettings) {
        settings.*setting.field = setting.fallback;
        // Returns at the first bad stored value, so one bad setting fails the whole load.
        if (auto text = rt::ReadSetting(setting.key)) {
            auto value = ParseWatchSetting(setting, *text);
            if (!value)
                return value.status();
            settings.*setting.field = *value;
        }
    }
    return settings;
}

} // namespace app
