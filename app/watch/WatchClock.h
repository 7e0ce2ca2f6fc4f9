#pragma once

// The instant the stall rule takes as now: the system clock, unless the environment
// variable PARCELQ_NOW names another, as the service writes its times ("YYYY-MM-DD
// HH:MM:SS", China local time). The tests pin it next to the stand-in service's fixed
// trace times, so that the days since an entry do not grow with the calendar.

#include <chrono>
#include <string_view>

namespace app {

inline constexpr std::string_view kNowVariable = "PARCELQ_NOW";

std::chrono::sys_seconds WatchNow();

} // namespace app
