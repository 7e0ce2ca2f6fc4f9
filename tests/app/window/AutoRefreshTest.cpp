// Refresh on a timer: with a clock the test moves, the open window asks again only about
// the rows that are not final, an interval after the last batch.

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/window/AutoRefresh.h"

#include "runtime/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace app_testing {
namespace {

using namespace std::chrono_literals;
using app::RowStatus;

class AutoRefresh : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The window's refresh looks at the test's clock, often.
        app::SetRefreshClock([this] { return now_; }, 10ms);
        app::StopAutoRefresh();
        app::StartAutoRefresh();
    }
    void TearDown() override {
        std::remove((rt::UserConfigFolder() + "/parcelq.ini").c_str());
        app::StopAutoRefresh();
        app::SetRefreshClock({}, 5s);
        ::setenv("PARCEL_SERVICE", sim_->address().c_str(), 1);
        ToolFixture::TearDown();
    }
    // Requests the service has received so far.
    int32_t Requests() const { return static_cast<int32_t>(testing_support::LoggedRequests(log_)); }
    // Moves the clock; answers whether a refresh started within a few looks.
    bool Advance(std::chrono::minutes by) {
        now_ += by;
        return Pump([] { return app::BatchRunning(); }, 300ms);
    }

    std::chrono::steady_clock::time_point now_{};
    const std::string log_ = ::testing::TempDir() + "auto-refresh-requests.log";
};

TEST_F(AutoRefresh, AsksAgainOnlyAboutRowsNotFinalOnceTheIntervalHasPassed) {
    std::remove(log_.c_str());
    testing_support::TrackingSim sim({"--log", log_});
    ASSERT_TRUE(sim.running()) << sim.error();
    ::setenv("PARCEL_SERVICE", sim.address().c_str(), 1);
    ASSERT_TRUE(rt::WriteSetting("refresh_minutes", "10"));

    // 已签收, 运输中, 空单号, 异常, 派送中, 已揽收, and F1: 查询失败 the first time it is asked.
    Drop(WriteFile("watched.txt", "A1\r\nT1\r\n\r\nR1\r\nG1\r\nL1\r\nF1\r\n"));
    now_ += 3min;
    RunBatch();
    ASSERT_EQ(app::Rows().status(6), RowStatus::Failed);
    const int32_t first = Requests();
    EXPECT_EQ(first, 14) << "seven numbers sent, the empty one too, two requests each";

    // The interval counts from the batch's end.
    EXPECT_FALSE(Advance(9min)) << "not due yet";
    ASSERT_TRUE(Advance(1min)) << "due an interval after the batch";
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));
    EXPECT_EQ(Requests() - first, 10) << "运输中, 异常, 派送中, 已揽收 and 查询失败: two requests each";
    EXPECT_EQ(app::Rows().status(6), RowStatus::Signed) << "the failed row was asked again";
    EXPECT_EQ(app::Rows().status(0), RowStatus::Signed);

    // The next refresh leaves the row that has since been signed for.
    const int32_t second = Requests();
    ASSERT_TRUE(Advance(10min));
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));
    EXPECT_EQ(Requests() - second, 8);

    // Turned off: no refresh however long the window stays open.
    ASSERT_TRUE(rt::WriteSetting("refresh_minutes", "0"));
    EXPECT_FALSE(Advance(1000min));
}

} // namespace
} // namespace app_testing
