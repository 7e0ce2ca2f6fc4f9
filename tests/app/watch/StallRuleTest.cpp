// Parcels that stopped moving: the service's entry times read as China local time, whole
// days to a fixed now, and the statuses that stall.

#include "app/watch/StallRule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace app {
namespace {

using namespace std::chrono;

// 2026-12-13 12:00:00 in China (UTC+8).
const sys_seconds kNow = sys_days(2026y / December / 13) + hours(4);

// ServiceTimeInstant reads "YYYY-MM-DD HH:MM" with optional ":SS" as UTC+8 and returns the
// matching UTC instant, or nullopt when the text does not fit.
TEST(StallRule, ServiceTimesAreChinaLocalTime) {
    struct Case {
        const char* text;
        std::optional<sys_seconds> instant;
    };
    // The seconds may be left out. 2024-02-29 23:59:59 in China is 15:59:59 UTC on the same day.
    // Impossible dates and times (no Feb 29 in 2026, month 13, hour 24, minute 60, a negative
    // hour), other separators, a trailing Z, a date alone and empty text all give nullopt.
    const Case cases[] = {
        {"2026-12-13 12:00:00", kNow},
        {"2026-12-13 12:00", kNow},
        // Midnight in China is the previous afternoon in UTC.
        {"2026-12-01 00:00:00", sys_days(2026y / November / 30) + hours(16)},
        {"2024-02-29 23:59:59", sys_days(2024y / February / 29) + hours(15) + minutes(59) + seconds(59)},
        {"2026-02-29 10:00:00", std::nullopt},
        {"2026-13-01 10:00:00", std::nullopt},
        {"2026-12-01 24:00:00", std::nullopt},
        {"2026-12-01 10:60:00", std::nullopt},
        {"2026-12-01 -1:00:00", std::nullopt},
        {"2026-12-01T10:00:00", std::nullopt},
        {"2026-12-01 10:00:00Z", std::nullopt},
        {"2026/12/01 10:00:00", std::nullopt},
        {"2026-12-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceTimeInstant(c.text), c.instant) << c.text;
}

TEST(StallRule, DaysAreWholeDaysFromTheEntryToNow) {
    struct Case {
        const char* entry;
        int32_t days;
    };
    // Days are the elapsed time floored to whole 24-hour spans. 12:00:01 the day before is one
    // second short of a day and gives 0, 11-13 11:59:59 is 30 days and one second and gives 30,
    // and a year back gives 365 because 2026 is not a leap year. An entry later than now gives 0,
    // never a negative count.
    const Case cases[] = {
        {"2026-12-13 12:00:00", 0},   {"2026-12-12 12:00:01", 0}, // a second short of a day
        {"2026-12-12 12:00:00", 1},   {"2026-12-10 12:00:00", 3},
        {"2026-12-10 12:00:01", 2},   {"2026-11-13 11:59:59", 30},
        {"2025-12-13 12:00:00", 365}, {"2026-12-14 09:00:00", 0}, // ahead of now: the service's clock runs early
    };
    for (const Case& c : cases) {
        // Both routes must agree: DaysSinceEntry should equal parsing the text and then counting
        // whole days.
        EXPECT_EQ(WholeDaysSince(*ServiceTimeInstant(c.entry), kNow), c.days) << c.entry;
        EXPECT_EQ(DaysSinceEntry(c.entry, kNow), c.days) << c.entry;
    }
    // Text that does not parse gives nullopt rather than zero days.
    EXPECT_EQ(DaysSinceEntry("", kNow), std::nullopt) << "a row without a trace has no days";
}

// ApplyStallRule turns InTransit, Delivering and PickedUp into Stalled once the day count reaches
// the setting, and its reason names the days and the former status.
TEST(StallRule, OnlyRowsOnTheirWayStallAndTheReasonKeepsTheirStatus) {
    struct Case {
        RowStatus status;
        std::optional<int32_t> days;
        int32_t setting;
        RowStatus result;
        const char* reason;
    };
    // Days equal to the setting stall, as with 3 and 3, and one day fewer does not. Unknown days
    // never stall. Every other status passes through unchanged with an empty reason, even at 40
    // days.
    const Case cases[] = {
        {RowStatus::InTransit, 3, 3, RowStatus::Stalled, "已停滞3天（运输中）"},
        {RowStatus::Delivering, 12, 3, RowStatus::Stalled, "已停滞12天（派送中）"},
        {RowStatus::PickedUp, 30, 30, RowStatus::Stalled, "已停滞30天（已揽收）"},
        {RowStatus::InTransit, 2, 3, RowStatus::InTransit, ""},
        {RowStatus::InTransit, 0, 1, RowStatus::InTransit, ""},
        {RowStatus::InTransit, std::nullopt, 1, RowStatus::InTransit, ""}, // no entry time
        {RowStatus::Signed, 40, 3, RowStatus::Signed, ""},
        {RowStatus::Exception, 40, 3, RowStatus::Exception, ""},
        {RowStatus::NoRecord, 40, 3, RowStatus::NoRecord, ""},
        {RowStatus::Failed, 40, 3, RowStatus::Failed, ""},
        {RowStatus::EmptyNumber, 40, 3, RowStatus::EmptyNumber, ""},
        {RowStatus::NotQueried, 40, 3, RowStatus::NotQueried, ""},
    };
    for (const Case& c : cases) {
        StallVerdict verdict = ApplyStallRule(c.status, c.days, c.setting);
        // value_or(-1) only prints the day count in the failure message, where -1 means no days.
        EXPECT_EQ(verdict.status, c.result) << StatusName(c.status) << " " << c.days.value_or(-1);
        EXPECT_EQ(verdict.reasonUtf8, c.reason) << StatusName(c.status);
    }
    // StatusName and StatusNamed map the Stalled status and its name, 停滞, both ways.
    EXPECT_EQ(StatusName(RowStatus::Stalled), "停滞");
    EXPECT_EQ(StatusNamed("停滞"), RowStatus::Stalled);
}

} // namespace
} // namespace app
