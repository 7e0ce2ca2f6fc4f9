/*
 * Parses a service entry time into a UTC instant and turns it into whole elapsed days. The stall
 * threshold is then applied only to statuses still on their way. DaysSinceEntry feeds
 * ApplyStallRule its age.
 */
#include "StallRule.h"

#include <charconv>

namespace app {
namespace {

using namespace std::chrono;

// Subtracted from the parsed wall time to reach UTC.
constexpr hours kServiceUtcOffset{8};

// The unsigned decimal number of exactly `width` digits at `at`, or -1.
int32_t Digits(std::string_view text, size_t at, size_t width) {
    if (at + width > text.size())
        return -1;
    // Unsigned, so that a sign is not a digit.
    uint32_t value = 0;
    const char* first = text.data() + at;
    auto [end, error] = std::from_chars(first, first + width, value);
    // All `width` characters must be consumed, so "1a" in a two-digit field gives -1.
    return error == std::errc() && end == first + width ? static_cast<int32_t>(value) : -1;
}

bool SeparatorAt(std::string_view text, size_t at, char separator) { return at < text.size() && text[at] == separator; }

} // namespace

std::optional<sys_seconds> ServiceTimeInstant(std::string_view text) {
    // "2026-12-01 08:05:00" or "2026-12-01 08:05".
    if (text.size() != 16 && text.size() != 19)
        return std::nullopt;
    // Fixed positions: '-' at 4 and 7, a space at 10, ':' at 13, and ':' at 16 only in the
    // 19-character form.
    if (!SeparatorAt(text, 4, '-') || !SeparatorAt(text, 7, '-') || !SeparatorAt(text, 10, ' ') ||
        !SeparatorAt(text, 13, ':') || (text.size() == 19 && !SeparatorAt(text, 16, ':')))
        return std::nullopt;
    const int32_t y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int32_t h = Digits(text, 11, 2), mi = Digits(text, 14, 2);
    const int32_t s = text.size() == 19 ? Digits(text, 17, 2) : 0;
    // Month and day ranges are left to year_month_day::ok, which also rejects a day past its
    // month's end.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok())
        return std::nullopt;
    const sys_seconds local = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
    // For example, 08:05 local time is 00:05 UTC on the same day.
    return local - kServiceUtcOffset;
}

int32_t WholeDaysSince(sys_seconds entry, sys_seconds now) {
    if (now <= entry)
        return 0;
    // floor keeps only whole 24-hour spans, so 47 hours is 1 day.
    return static_cast<int32_t>(floor<days>(now - entry).count());
}

std::optional<int32_t> DaysSinceEntry(std::string_view entryTime, sys_seconds now) {
    auto entry = ServiceTimeInstant(entryTime);
    return entry ? std::optional<int32_t>(WholeDaysSince(*entry, now)) : std::nullopt;
}

bool StatusCanStall(RowStatus status) {
    return status == RowStatus::InTransit || status == RowStatus::Delivering || status == RowStatus::PickedUp;
}

StallVerdict ApplyStallRule(RowStatus status, std::optional<int32_t> daysSinceLatest, int32_t stalledDays) {
    // The row stalls at exactly the threshold: 3 days old with stalledDays 3 becomes 停滞. An
    // unreadable or absent time never stalls.
    if (!StatusCanStall(status) || !daysSinceLatest || *daysSinceLatest < stalledDays)
        return {status, {}};
    return {RowStatus::Stalled,
            "已停滞" + std::to_string(*daysSinceLatest) + "天（" + std::string(StatusName(status)) + "）"};
}

} // namespace app
