#pragma once

// Parcels that stopped moving. A row on its way (运输中, 派送中, 已揽收) whose latest trace
// entry is at least `stalledDays` whole days old becomes 停滞, and its reason keeps the
// status it would have had: "已停滞5天（运输中）".
//
// The service writes its entry times as China local time (UTC+8, no daylight saving),
// "YYYY-MM-DD HH:MM:SS" (seconds may be left out); they are read as that, whatever the
// machine's own time zone, so the days come out the same everywhere.

#include "app/rows/RowStatus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The instant of a service entry time, or nullopt when the text is not such a time.
std::optional<std::chrono::sys_seconds> ServiceTimeInstant(std::string_view text);

// Whole days (24 hours each) from `entry` to `now`; 0 when the entry lies ahead of `now`.
int32_t WholeDaysSince(std::chrono::sys_seconds entry, std::chrono::sys_seconds now);
// The whole days since a service entry time; nullopt when there is no readable time.
std::optional<int32_t> DaysSinceEntry(std::string_view entryTime, std::chrono::sys_seconds now);

// The statuses that stall when their latest entry is old.
bool StatusCanStall(RowStatus status);

struct StallVerdict {
    RowStatus status;       // `status` as given, or Stalled
    std::string reasonUtf8; // "已停滞N天（<status>）" when stalled, else empty
};

// The row's status once the rule has looked at it: `daysSinceLatest` is the age of the
// row's latest entry in whole days (nullopt without a trace).
StallVerdict ApplyStallRule(RowStatus status, std::optional<int32_t> daysSinceLatest, int32_t stalledDays);

} // namespace app
