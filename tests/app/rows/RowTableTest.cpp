/*
 * Exercises RowTable, which keeps one row per loaded number line together with the answer written
 * to it. replace loads lines and resets every row to unasked. setCompany and setAnswer write
 * single rows, and the getters and count read them back. Row indexes outside the table read as
 * empty and drop writes. numbers() hands out the list a batch started with, which survives a later
 * replace.
 */
#include "app/rows/RowTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// Builds NumberLines with only its lines set.
NumberLines Lines(std::initializer_list<NumberLine> lines) {
    NumberLines numbers;
    numbers.lines = lines;
    return numbers;
}

// A complete answer with message "ok" and a fixed asked time of 1,700,000,000,000 ms, so the
// getters can be compared exactly.
RowAnswer Traced(std::string cell, std::vector<TraceEntry> entries, RowStatus status) {
    RowAnswer answer;
    answer.trace = std::move(cell);
    answer.message = "ok";
    answer.entries = std::move(entries);
    answer.status = status;
    answer.askedAtMs = 1'700'000'000'000;
    return answer;
}

TEST(RowTable, ALoadGivesOneUnaskedRowPerLineWithItsNumberAsRead) {
    RowTable rows;
    EXPECT_TRUE(rows.empty());
    // Numbers are kept byte for byte, including the embedded NUL in "C\0D" (three bytes).
    rows.replace(Lines({{"A1", true}, {"", true}, {"B?", false}, {std::string("C\0D", 3), true}}));
    ASSERT_EQ(rows.size(), 4);
    const std::vector<std::string> numbers = {"A1", "", "B?", std::string("C\0D", 3)};
    // The empty number is not sendable even though its line was flagged true; "B?" follows its
    // line's false.
    const bool sendable[] = {true, false, false, true};
    for (int32_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows.number(r), numbers[static_cast<size_t>(r)]) << r;
        EXPECT_EQ(rows.sendable(r), sendable[r]) << r;
        EXPECT_EQ(rows.status(r), RowStatus::NotQueried) << r;
        EXPECT_EQ(rows.traceCell(r), "") << r;
        EXPECT_EQ(rows.askedAtMs(r), 0) << r;
    }
    EXPECT_EQ(rows.count(RowStatus::NotQueried), 4);
    // Rows that do not exist read as empty and are never written.
    for (int32_t r : {-1, 4}) {
        rows.setCompany(r, "sim1");
        rows.setAnswer(r, Traced("x", {}, RowStatus::Signed));
        EXPECT_EQ(rows.number(r), "");
        EXPECT_FALSE(rows.sendable(r));
        EXPECT_EQ(rows.status(r), RowStatus::NotQueried);
    }
    EXPECT_EQ(rows.count(RowStatus::Signed), 0);
}

TEST(RowTable, AnAnswerKeepsTheWholeTraceAndAFailedOneKeepsTheTraceBefore) {
    RowTable rows;
    rows.replace(Lines({{"A1", true}, {"A2", true}}));
    const std::vector<TraceEntry> trace = {{"2026-12-01 08:05:00", "快件已签收"}, {"2026-11-30 09:05:00", "已揽收"}};
    rows.setCompany(0, "sim1");
    rows.setAnswer(0, Traced("2026-12-01 08:05:00  快件已签收", trace, RowStatus::Signed));
    EXPECT_EQ(rows.company(0), "sim1");
    EXPECT_EQ(rows.traceCell(0), "2026-12-01 08:05:00  快件已签收");
    EXPECT_EQ(rows.message(0), "ok");
    EXPECT_EQ(rows.trace(0), trace);
    EXPECT_EQ(rows.traceEntryCount(0), 2);
    EXPECT_EQ(rows.latestTraceTime(0), "2026-12-01 08:05:00");
    EXPECT_EQ(rows.askedAtMs(0), 1'700'000'000'000);
    EXPECT_EQ(rows.trace(1), std::vector<TraceEntry>{});
    // An answer restored without its entries still knows when its newest entry was.
    RowAnswer restored = Traced("2026-11-30 09:05:00  已揽收", {}, RowStatus::PickedUp);
    restored.latestEntryTime = "2026-11-30 09:05:00";
    rows.setAnswer(1, restored);
    EXPECT_EQ(rows.latestTraceTime(1), "2026-11-30 09:05:00");
    EXPECT_EQ(rows.traceEntryCount(1), 0);
    EXPECT_EQ(rows.traceCell(1), "2026-11-30 09:05:00  已揽收");

    // A later query whose request failed: a new status and reason, the cells as they were.
    RowAnswer failed;
    // With writesTrace false, only status, reason and askedAtMs change. The earlier cell and
    // entries stay.
    failed.writesTrace = false;
    failed.status = RowStatus::Failed;
    failed.reason = "服务返回 HTTP 500";
    failed.askedAtMs = 1'700'000'001'000;
    rows.setAnswer(0, failed);
    EXPECT_EQ(rows.status(0), RowStatus::Failed);
    EXPECT_EQ(rows.reason(0), "服务返回 HTTP 500");
    EXPECT_EQ(rows.traceCell(0), "2026-12-01 08:05:00  快件已签收");
    EXPECT_EQ(rows.trace(0), trace);
    EXPECT_EQ(rows.askedAtMs(0), 1'700'000'001'000);

    // An answer without a trace replaces it: the message is the cell and the reason.
    RowAnswer none;
    // This answer has no entries and writesTrace is left as constructed, so it replaces the cell
    // and clears the old entries and latest time.
    none.trace = none.message = none.reason = "单号不存在";
    none.status = RowStatus::NoRecord;
    rows.setAnswer(0, none);
    EXPECT_EQ(rows.traceCell(0), "单号不存在");
    EXPECT_EQ(rows.trace(0), std::vector<TraceEntry>{});
    EXPECT_EQ(rows.latestTraceTime(0), "");
    EXPECT_EQ(rows.count(RowStatus::NoRecord), 1);
}

TEST(RowTable, RepeatedTextsStayPerRowAndANewLoadForgetsTheOldAnswers) {
    RowTable rows;
    rows.replace(Lines({{"A1", true}, {"A2", true}, {"A3", true}}));
    // Rows 0 and 2 get the same reason text; each row still returns its own.
    const char* reasons[] = {"无法与服务器建立连接 (12029)", "服务返回 HTTP 503", "无法与服务器建立连接 (12029)"};
    for (int32_t r = 0; r < 3; ++r) {
        rows.setCompany(r, r == 1 ? "sim2" : "sim1");
        RowAnswer failed;
        failed.writesTrace = false;
        failed.status = RowStatus::Failed;
        failed.reason = reasons[r];
        rows.setAnswer(r, failed);
    }
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(rows.reason(r), reasons[r]) << r;
        EXPECT_EQ(rows.company(r), r == 1 ? "sim2" : "sim1") << r;
    }
    EXPECT_EQ(rows.count(RowStatus::Failed), 3);

    // A batch holds the numbers it started with while the rows are replaced.
    auto held = rows.numbers();
    // held keeps the old three numbers ("A3" at index 2), while the table shows only B1, with
    // company, reason and Failed count reset.
    rows.replace(Lines({{"B1", true}}));
    EXPECT_EQ(held->at(2), "A3");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.number(0), "B1");
    EXPECT_EQ(rows.company(0), "");
    EXPECT_EQ(rows.reason(0), "");
    EXPECT_EQ(rows.count(RowStatus::Failed), 0);
}

} // namespace
} // namespace app
