// An answer as the watching rules leave it: stalled or not, changed or not.

#include "app/watch/AnswerWatch.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using namespace std::chrono;

TEST(AnswerWatch, TheStallRuleComesBeforeTheComparison) {
    // 04:00 UTC is 12:00 in UTC+8. The cell's entry at 2026-12-01 08:05 China time is therefore 9
    // days and 3h55 earlier, which is the 9 in every reason below.
    const sys_seconds now = sys_days(2026y / December / 10) + hours(4); // 12:00 in China
    // The cell and the reason travel in GBK, so the test converts on the way in and on the way
    // out.
    const std::string cell = rt::Utf8ToGbk("2026-12-01 08:05:00  快件离开【杭州转运中心】");
    const QueryGist before{RowStatus::InTransit, cell};
    struct Case {
        const char* what;
        std::optional<QueryGist> previous;
        int32_t stalledDays;
        RowStatus status;
        const char* reason;
        std::optional<RowStatus> changedFrom;
    };
    // A threshold of 3 stalls the 9-day-old entry and a threshold of 10 does not. An answer that
    // was InTransit before and is stalled now reports InTransit as changedFrom, while one that was
    // already Stalled with the same cell reports no change.
    const Case cases[] = {
        {"first query, stalled", std::nullopt, 3, RowStatus::Stalled, "已停滞9天（运输中）", std::nullopt},
        {"the same answer, now stalled", before, 3, RowStatus::Stalled, "已停滞9天（运输中）", RowStatus::InTransit},
        {"the same answer, not stalled yet", before, 10, RowStatus::InTransit, "", std::nullopt},
        {"stalled before and still", QueryGist{RowStatus::Stalled, cell}, 3, RowStatus::Stalled, "已停滞9天（运输中）",
         std::nullopt},
    };
    for (const Case& c : cases) {
        WatchedAnswer watched =
            WatchAnswer(RowStatus::InTransit, "", "2026-12-01 08:05:00", cell, c.previous, c.stalledDays, now);
        EXPECT_EQ(watched.status, c.status) << c.what;
        EXPECT_EQ(rt::GbkToUtf8(watched.reasonGbk), c.reason) << c.what;
        EXPECT_EQ(watched.changedFrom, c.changedFrom) << c.what;
    }
    // A failed query keeps its reason and compares with nothing.
    WatchedAnswer failed = WatchAnswer(RowStatus::Failed, rt::Utf8ToGbk("服务返回 HTTP 500"), "", "", before, 3, now);
    EXPECT_EQ(failed.status, RowStatus::Failed);
    EXPECT_EQ(rt::GbkToUtf8(failed.reasonGbk), "服务返回 HTTP 500");
    EXPECT_EQ(failed.changedFrom, std::nullopt);
}

} // namespace
} // namespace app
