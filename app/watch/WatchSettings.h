#pragma once

// The settings of watching parcels over days: after how many days without a new entry a
// parcel on its way counts as stalled, and how often the open window asks again about
// the rows that are not final. They live in the settings store beside the batch's
// settings (see QuerySettings.h); a bad value is refused with what is allowed.

#include "runtime/files/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct WatchSettings {
    int32_t stalledDays = 3;
    int32_t refreshMinutes = 0; // 0: no refresh
};

struct WatchSetting {
    const char* key;   // in the settings store
    const char* label; // UTF-8, as the user sees it
    int32_t low;
    int32_t high;
    bool zeroTurnsOff; // 0 is allowed too, below `low`, and means off
    int32_t fallback;
    int32_t WatchSettings::*field;
};

// 停滞提醒天数 and 自动刷新间隔（分钟）, in the order the settings dialog shows them.
std::span<const WatchSetting> WatchSettingList();

// The setting's value from text (decimal digits only), or the refusal:
// "<label>须为 <low> 到 <high> 之间的整数" (with "0（关闭）或 " before the range where 0 is off).
rt::Result<int32_t> ParseWatchSetting(const WatchSetting& setting, std::string_view text);
// The range as the dialog's label shows it: "（1–30）", "（0 为关闭，或 10–1440）".
std::string WatchSettingRange(const WatchSetting& setting);
// The settings from the store, defaults for absent ones, or the reason a stored value is bad.
rt::Result<WatchSettings> StoredWatchSettings();

} // namespace app
