#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"
#include "app/window/WindowEvents.h"

#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "support/WaitUntil.h"
#include "testbed/StandInService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;

class Batch : public ToolFixture {
protected:
    // A loopback address where nothing listens: every connection is refused.
    static std::string ClosedAddress() { return "127.0.0.1:" + std::to_string(testbed::ClosedLoopbackPort()); }
    // Points later batches at another address until the test ends.
    void UseService(const std::string& address) { ::setenv("PARCEL_SERVICE", address.c_str(), 1); }
    void TearDown() override {
        ::setenv("PARCEL_SERVICE", sim_->address().c_str(), 1);
        ToolFixture::TearDown();
    }
    static std::string ReasonUtf8(int32_t row) { return rt::GbkToUtf8(app::Rows().reason(row)); }
};

TEST_F(Batch, DroppedFilesFillOneRowPerLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"crlf.txt", "A\r\nB\r\n", {"A", "B"}},
        {"empty-line.txt", "A\r\n\r\nB", {"A", "", "B"}},
        {"lf.txt", "A\nB\n", {"A", "B"}},
        {"bom.txt", "\xEF\xBB\xBF单号1\r\nB", {"单号1", "B"}},
        {"gbk.txt",
         "\xB5\xA5\xBA\xC5"
         "1\r\nB",
         {"单号1", "B"}},
    };
    for (const Case& c : cases) {
        Drop(WriteFile(c.name, c.bytes));
        ASSERT_EQ(RowCount(), static_cast<int32_t>(c.numbers.size())) << c.name;
        for (size_t r = 0; r < c.numbers.size(); ++r) {
            EXPECT_EQ(CellUtf8(static_cast<int32_t>(r), 0), std::to_string(r + 1)) << c.name;
            EXPECT_EQ(CellUtf8(static_cast<int32_t>(r), 1), c.numbers[r]) << c.name;
        }
    }
}

TEST_F(Batch, AnUnreadableFileLeavesTheListAndSaysWhy) {
    Drop(WriteFile("two.txt", "A\r\nB\r\n"));
    ASSERT_EQ(RowCount(), 2);
    Drop(folder_ + "/missing.txt");
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(app::NumberCount(), 2);
    EXPECT_EQ(CaptionUtf8(), "无法载入【missing.txt】：找不到文件");
}

TEST_F(Batch, ALineNotHeldExactlyIsListedButNeverSent) {
    // Sent as its GBK stand-in "YT7654321?", it would get the company of a YT number.
    Drop(WriteFile("odd.txt", "YT1234567\r\nYT7654321😀\r\n"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(CaptionUtf8(), "1 行单号无法原样读取，已列出但不查询");
    EXPECT_EQ(CellUtf8(1, 1), "YT7654321?");
    RunBatch();
    EXPECT_EQ(CellUtf8(0, 3), SimCompany("YT1234567"));
    EXPECT_FALSE(SimCompany("YT7654321?").empty());
    EXPECT_EQ(CellUtf8(1, 3), "");
    EXPECT_EQ(CellUtf8(1, 2), "");
    EXPECT_EQ(app::UnansweredCount(), 1);
}

TEST_F(Batch, FillsCompanyAndTraceAsTheServiceAnswers) {
    const std::vector<std::string> numbers = {"YT1234567", "N100", "M200", "U300", "C400", "a b&c"};
    std::string file;
    for (const auto& n : numbers)
        file += n + "\r\n";
    Drop(WriteFile("numbers.txt", file));
    RunBatch();

    // The dropped connection leaves its row without an answer. The seconds depend on the
    // machine's load; the completion caption's own tests pin them.
    const std::string done = "查询完毕 一共查询【6】个单号   耗时：";
    EXPECT_EQ(CaptionUtf8().rfind(done, 0), 0u) << CaptionUtf8();
    const std::string failed = "s 失败【1】";
    EXPECT_EQ(CaptionUtf8().substr(CaptionUtf8().size() - failed.size()), failed) << CaptionUtf8();
    EXPECT_FALSE(StartDisabled());
    // A plain number: the company code and the newest trace entry.
    EXPECT_EQ(CellUtf8(0, 3), SimCompany("YT1234567"));
    EXPECT_EQ(CellUtf8(0, 2), SimTraceCell("YT1234567"));
    // "N": no company recognised; the trace request goes out with an empty type.
    EXPECT_EQ(CellUtf8(1, 3), "");
    EXPECT_EQ(CellUtf8(1, 2), "查不到这个单号所属的快递公司");
    // "M": the service's message.
    EXPECT_EQ(CellUtf8(2, 3), SimCompany("M200"));
    EXPECT_EQ(CellUtf8(2, 2), "查不到这个单号所属的快递公司");
    // "U": "OK" is not "ok".
    EXPECT_EQ(CellUtf8(3, 2), "OK");
    // "C": the connection is dropped; both cells stay empty.
    EXPECT_EQ(CellUtf8(4, 3), "");
    EXPECT_EQ(CellUtf8(4, 2), "");
    // A number with URL-special characters reaches the service whole.
    EXPECT_EQ(CellUtf8(5, 3), SimCompany("a b&c"));
    EXPECT_EQ(CellUtf8(5, 2), SimTraceCell("a b&c"));
}

TEST_F(Batch, TheEmptyNumberIsAskedLikeAnyOtherButStaysAnEmptyNumber) {
    Drop(WriteFile("gap.txt", "A1\r\n\r\nB1\r\n"));
    ASSERT_EQ(RowCount(), 3);
    RunBatch();
    // Its cells hold what the service said about the empty number, as for any number: the
    // stand-in knows no company for it.
    EXPECT_EQ(CellUtf8(1, 3), "");
    EXPECT_EQ(CellUtf8(1, 2), "查不到这个单号所属的快递公司");
    EXPECT_EQ(app::Rows().status(1), app::RowStatus::EmptyNumber);
    EXPECT_EQ(ReasonUtf8(1), "");
    EXPECT_EQ(app::UnansweredCount(), 0);
    EXPECT_EQ(CaptionUtf8().find("失败"), std::string::npos) << CaptionUtf8();
}

TEST_F(Batch, AServiceThatCannotBeReachedEndsTheBatchAndFailsEveryRowWithItsAddress) {
    const std::string closed = ClosedAddress();
    UseService(closed);
    UseLimits(4);
    std::string numbers;
    for (int i = 0; i < 40; ++i)
        numbers += "YT" + std::to_string(1000000 + i) + "\r\n";
    Drop(WriteFile("many.txt", numbers));
    RunBatch();
    for (int32_t r = 0; r < 40; ++r) {
        EXPECT_EQ(app::Rows().status(r), app::RowStatus::Failed) << r;
        EXPECT_EQ(ReasonUtf8(r).rfind("无法连接查询服务 " + closed, 0), 0u) << r << ": " << ReasonUtf8(r);
    }
    EXPECT_EQ(app::UnansweredCount(), 40);
    const std::string failed = "s 失败【40】";
    ASSERT_GE(CaptionUtf8().size(), failed.size());
    EXPECT_EQ(CaptionUtf8().substr(CaptionUtf8().size() - failed.size()), failed) << CaptionUtf8();
}

TEST_F(Batch, AFailedRequeryKeepsTheOldTraceOnlyMarkedAsOld) {
    Drop(WriteFile("one.txt", "YT1234567\r\nYT7654321\r\n"));
    RunBatch();
    ASSERT_EQ(CellUtf8(0, 2), SimTraceCell("YT1234567"));
    UseService(ClosedAddress());
    RunBatch();
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(app::Rows().status(r), app::RowStatus::Failed) << r;
        // The trace stays, but the reason says it is an earlier answer, not today's.
        EXPECT_FALSE(CellUtf8(r, 2).empty()) << r;
        EXPECT_EQ(ReasonUtf8(r).rfind("轨迹是 ", 0), 0u) << ReasonUtf8(r);
        EXPECT_NE(ReasonUtf8(r).find("查到的旧结果；无法连接查询服务"), std::string::npos) << ReasonUtf8(r);
    }
}

TEST_F(Batch, AnEmptyListCompletesAtOnceWithZeroSeconds) {
    RunBatch();
    EXPECT_EQ(CaptionUtf8(), "查询完毕 一共查询【0】个单号   耗时：0s");
}

TEST_F(Batch, StopDuringASlowNumberLeavesLaterRowsUntouched) {
    Drop(WriteFile("slow.txt", "P1\r\nD2\r\nP3\r\n"));
    ClickButton(kStartButton);
    ASSERT_TRUE(Pump([&] { return !CellUtf8(0, 2).empty(); }));
    EXPECT_TRUE(StartDisabled());
    // While the slow number runs, the caption counts the one that ended.
    ASSERT_TRUE(Pump([&] { return CaptionUtf8() == "正在批量查询中。。。请稍等 【1/3】"; })) << CaptionUtf8();

    auto started = std::chrono::steady_clock::now();
    ClickButton(kStopButton);
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    EXPECT_FALSE(StartDisabled());
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));
    // The stopped worker winds down; nothing it does may reach the list any more.
    ASSERT_TRUE(SettleWorkers());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the slow request was not cut";
    EXPECT_EQ(CellUtf8(1, 2), "");
    EXPECT_EQ(CellUtf8(2, 2), "");
    EXPECT_EQ(CellUtf8(2, 3), "");
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
}

// The worker's cell writes wait for the main thread; while it is busy they queue up. A stop
// that comes first drops every one of them, however many the worker had queued.
TEST_F(Batch, CellWritesQueuedBeforeAStopNeverReachTheList) {
    std::string numbers;
    for (int i = 0; i < 50; ++i)
        numbers += "P" + std::to_string(100 + i) + "\r\n";
    Drop(WriteFile("many.txt", numbers));
    ClickButton(kStartButton);
    ASSERT_TRUE(Pump([&] { return StartDisabled(); }));
    // The main thread serves nothing meanwhile: the worker's answers pile up as queued
    // writes, two per number.
    ASSERT_TRUE(testing_support::WaitUntil([] { return rt::MainCalls().QueuedCount() >= 20; }))
        << rt::MainCalls().QueuedCount() << " calls queued";
    // What the list shows now: the pump that saw the start may already have served the
    // writes the worker had queued by then.
    std::vector<std::string> before;
    for (int32_t r = 0; r < 50; ++r)
        before.push_back(CellUtf8(r, 2) + "|" + CellUtf8(r, 3));
    ClickButton(kStopButton);
    ASSERT_TRUE(SettleWorkers());
    EXPECT_FALSE(app::BatchRunning());
    for (int32_t r = 0; r < 50; ++r)
        EXPECT_EQ(CellUtf8(r, 2) + "|" + CellUtf8(r, 3), before[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(before.back(), "|");
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
}

TEST_F(Batch, StopWithoutABatchShowsStoppedAndKeepsStartEnabled) {
    ClickButton(kStopButton);
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    EXPECT_FALSE(StartDisabled());
    RunBatch();
    ClickButton(kStopButton);
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
}

TEST_F(Batch, ASecondStartWhileRunningIsIgnored) {
    Drop(WriteFile("slow.txt", "D1\r\nP2\r\n"));
    ClickButton(kStartButton);
    const void* worker = app::WorkerHandle();
    ASSERT_NE(worker, nullptr);
    ClickButton(kStartButton);
    app::OnStartClicked({});
    EXPECT_EQ(app::WorkerHandle(), worker);
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }, std::chrono::seconds(30)));
    EXPECT_EQ(CaptionUtf8().rfind("查询完毕 一共查询【2】个单号   耗时：", 0), 0u) << CaptionUtf8();
    EXPECT_EQ(CellUtf8(1, 3), SimCompany("P2"));
}

TEST_F(Batch, ADropDuringABatchStopsItAndFillsTheNewList) {
    Drop(WriteFile("slow.txt", "D1\r\nD2\r\n"));
    ClickButton(kStartButton);
    ASSERT_TRUE(app::BatchRunning());
    Drop(WriteFile("new.txt", "X1\r\nX2\r\nX3\r\n"));
    EXPECT_FALSE(app::BatchRunning());
    EXPECT_EQ(CaptionUtf8(), "已停止查询");
    ASSERT_TRUE(SettleWorkers());
    ASSERT_EQ(RowCount(), 3);
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(CellUtf8(r, 2), "") << r;
        EXPECT_EQ(CellUtf8(r, 3), "") << r;
    }
    RunBatch();
    EXPECT_EQ(CellUtf8(2, 3), SimCompany("X3"));
}

TEST_F(Batch, ClosingTheWindowDuringABatchEndsItCleanly) {
    Drop(WriteFile("slow.txt", "D1\r\nD2\r\n"));
    ClickButton(kStartButton);
    ASSERT_TRUE(app::BatchRunning());
    Window()->close();
    EXPECT_TRUE(Pump([&] { return !WindowLoaded(); }));
    EXPECT_FALSE(app::BatchRunning());
}

} // namespace
} // namespace app_testing
