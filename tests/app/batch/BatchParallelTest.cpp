// The batch with several numbers in flight keeps what one at a time guarantees: the
// same rows, and after Stop, a drop or the window's end no row changes and no worker
// is left.

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;

class BatchParallel : public ToolFixture {
protected:
    // The cells, the status and the reason of every row.
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        const app::RowTable& results = app::Rows();
        for (int32_t r = 0; r < RowCount(); ++r)
            rows.push_back({CellUtf8(r, 0), CellUtf8(r, 1), CellUtf8(r, 2), CellUtf8(r, 3),
                            std::string(app::StatusName(results.status(r))), rt::GbkToUtf8(results.reason(r))});
        return rows;
    }
    // Plain numbers first, then slow ones (two seconds a request), then plain ones again.
    std::string FastSlowFast(int fast, int slow, int after) {
        std::string file;
        for (int i = 0; i < fast; ++i)
            file += "P" + std::to_string(100 + i) + "\r\n";
        for (int i = 0; i < slow; ++i)
            file += "D" + std::to_string(200 + i) + "\r\n";
        for (int i = 0; i < after; ++i)
            file += "Q" + std::to_string(300 + i) + "\r\n";
        return WriteFile("fast-slow-fast.txt", file);
    }
    // Every row from `first` on has neither trace nor company.
    void ExpectUntouchedFrom(int32_t first) {
        for (int32_t r = first; r < RowCount(); ++r) {
            EXPECT_EQ(CellUtf8(r, 2), "") << r;
            EXPECT_EQ(CellUtf8(r, 3), "") << r;
        }
    }
};

TEST_F(BatchParallel, RowsAreThoseOfTheOneAtATimeBatch) {
    std::string file;
    for (const char* special : {"N1", "M2", "U3", "C4", "a b&c", "", "单号5"})
        file += std::string(special) + "\r\n";
    for (int i = 0; i < 40; ++i)
        file += "R" + std::to_string(1000 + i) + "\r\n";
    const std::string path = WriteFile("numbers.txt", file);

    Drop(path);
    RunBatch();
    const auto oneAtATime = Rows();
    ASSERT_EQ(oneAtATime.size(), 47u);
    EXPECT_EQ(oneAtATime[46][2], SimTraceCell("R1039"));
    EXPECT_EQ(oneAtATime[46][4], "异常");
    EXPECT_EQ(oneAtATime[3][4], "查询失败") << "C4's connection is dropped";

    for (int32_t k : {4, 16}) {
        UseLimits(k);
        Drop(path);
        RunBatch();
        EXPECT_EQ(CaptionUtf8().rfind("查询完毕 一共查询【47】个单号", 0), 0u) << CaptionUtf8();
        EXPECT_EQ(Rows(), oneAtATime) << k;
    }
}

TEST_F(BatchParallel, StopDuringSlowNumbersLeavesTheRestUntouched) {
    UseLimits(4);
    Drop(FastSlowFast(4, 4, 8));
    ClickButton(kStartButton);
    // The four plain numbers are answered; the four slow ones are then in flight and the
    // numbers after them wait for a free worker.
    ASSERT_TRUE(Pump([&] {
        for (int32_t r = 0; r < 4; ++r)
            if (CellUtf8(r, 2).empty())
                return false;
        return true;
    }));
    auto started = std::chrono::steady_clock::now();
    ClickButton(kStopButton);
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    EXPECT_FALSE(app::BatchRunning());
    ASSERT_TRUE(app::WaitForWorkers(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "slow requests were not cut";
    ExpectUntouchedFrom(4);
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    EXPECT_FALSE(StartDisabled());
}

TEST_F(BatchParallel, ADropDuringABatchStopsEveryWorker) {
    UseLimits(4);
    Drop(FastSlowFast(0, 6, 4));
    ClickButton(kStartButton);
    ASSERT_TRUE(app::BatchRunning());
    Drop(WriteFile("new.txt", "X1\r\nX2\r\nX3\r\n"));
    EXPECT_FALSE(app::BatchRunning());
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    ASSERT_TRUE(app::WaitForWorkers(std::chrono::seconds(10)));
    ASSERT_EQ(RowCount(), 3);
    ExpectUntouchedFrom(0);
    RunBatch();
    EXPECT_EQ(CellUtf8(2, 3), SimCompany("X3"));
}

TEST_F(BatchParallel, ClosingTheWindowDuringABatchEndsEveryWorker) {
    UseLimits(8);
    Drop(FastSlowFast(0, 12, 0));
    ClickButton(kStartButton);
    ASSERT_TRUE(app::BatchRunning());
    auto started = std::chrono::steady_clock::now();
    Window()->close();
    EXPECT_TRUE(Pump([&] { return !WindowLoaded(); }));
    EXPECT_FALSE(app::BatchRunning());
    EXPECT_TRUE(app::WaitForWorkers(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "slow requests were not cut";
}

} // namespace
} // namespace app_testing
