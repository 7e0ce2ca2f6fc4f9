// When the window refreshes on its own, and which rows it asks about.

#include "app/watch/RefreshSchedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace app {
namespace {

using namespace std::chrono_literals;

TEST(RefreshSchedule, DueOneIntervalAfterTheLastBatchAndNeverDuringOne) {
    // A default-constructed time_point is the opening instant, and every time below is an offset
    // from it.
    const RefreshSchedule::Clock::time_point opened{};
    RefreshSchedule schedule(opened);
    struct Case {
        const char* what;
        std::chrono::seconds at; // since the window opened
        int32_t minutes;
        bool batchRunning;
        bool due;
    };
    // Zero minutes turns refreshing off. Otherwise a refresh is due once the interval has passed
    // since the last reference point and no batch runs: 10min-1s is not due while 10min is, and
    // 1439 minutes fall short of a 1440-minute interval.
    const Case cases[] = {
        {"off", 10000min, 0, false, false},          {"a second short", 10min - 1s, 10, false, false},
        {"one interval on", 10min, 10, false, true}, {"long past", 300min, 10, false, true},
        {"a batch runs", 300min, 10, true, false},   {"a day's interval", 1439min, 1440, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schedule.due(opened + c.at, c.minutes, c.batchRunning), c.due) << c.what;

    // A batch that ended later restarts the interval.
    schedule.batchEnded(opened + 25min);
    EXPECT_FALSE(schedule.due(opened + 34min, 10, false));
    EXPECT_TRUE(schedule.due(opened + 35min, 10, false));
}

TEST(RefreshSchedule, RowsNotFinalAreAskedAgain) {
    const std::vector<RowStatus> statuses = {
        RowStatus::Signed,     RowStatus::InTransit, RowStatus::EmptyNumber, RowStatus::Exception,
        RowStatus::NotQueried, RowStatus::Failed,    RowStatus::Stalled,     RowStatus::NoRecord,
        RowStatus::Delivering, RowStatus::PickedUp,  RowStatus::Signed,
    };
    // Signed rows (indices 0 and 10) and the EmptyNumber row (index 2) are left out. Every other
    // status, including Failed, Stalled and NotQueried, is asked again, in list order.
    EXPECT_EQ(RowsToRefresh(statuses), (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(RowsToRefresh({}).empty());
}

} // namespace
} // namespace app
