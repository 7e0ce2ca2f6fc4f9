#pragma once

// The batch's settings: how many numbers are queried at once, the request rate
// ceiling, the retries per number, and the service address. They live in the settings
// store (see runtime/Settings.h); the headless command line may override the numbers,
// and PARCEL_SERVICE wins over a stored address. A bad value is refused with the valid
// range in the message.

#include "QueryScheduler.h"

#include "runtime/files/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct LimitSetting {
    const char* key;    // in the settings store
    const char* label;  // UTF-8, as the user sees it
    const char* option; // headless command line
    int32_t low;
    int32_t high;
    int32_t fallback;
    int32_t QueryLimits::*field;
};

// 同时查询数, 每秒请求上限 and 重试次数, in the order the settings dialog shows them.
std::span<const LimitSetting> LimitSettings();

// The setting's value from text (decimal digits only), or "<label>须为 <low> 到 <high> 之间的整数".
rt::Result<int32_t> ParseLimit(const LimitSetting& setting, std::string_view text);
// The limits from the store, defaults for absent ones, or the reason a stored value is bad.
rt::Result<QueryLimits> StoredLimits();
// Writes all three; false when the store could not be written.
bool StoreLimits(const QueryLimits& limits);

constexpr std::string_view kServiceSettingKey = "service";
// PARCEL_SERVICE, else the stored address, else the default; the reason when it is
// invalid, or when the request deadline below is.
rt::Result<std::string> ConfiguredServiceAddress();

// The overall deadline of one request in milliseconds, when the environment sets one
// (the web access module reads it); decimal digits only, within this range.
constexpr std::string_view kRequestDeadlineVariable = "PARCELQ_REQUEST_DEADLINE_MS";
constexpr int64_t kLongestRequestDeadlineMs = 3'600'000;
// Ok when the variable is unset or usable; else the reason, with the range.
rt::Status RequestDeadlineUsable();

} // namespace app
