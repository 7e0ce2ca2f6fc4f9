// What changed since a number's previous query, and how a changed row says so.

#include "app/watch/ChangeRule.h"

#include <gtest/gtest.h>

#include <optional>

namespace app {
namespace {

// IsChange takes the previous gist (absent on a number's first query) and the current one, and
// compares their status and latest entry.
TEST(ChangeRule, AStatusOrALatestEntryThatDiffersIsAChange) {
    const QueryGist transit{RowStatus::InTransit, "2026-12-01 08:05:00 快件已到达【杭州转运中心】"};
    const QueryGist later{RowStatus::InTransit, "2026-12-02 09:00:00 快件离开【杭州转运中心】"};
    const QueryGist signedFor{RowStatus::Signed, "2026-12-03 10:00:00 快件已签收"};
    // Stalled keeps transit's latest entry, so the pair differs only in status, and that alone
    // counts as a change.
    const QueryGist stalled{RowStatus::Stalled, transit.latestEntry};
    const QueryGist noRecord{RowStatus::NoRecord, ""};
    const QueryGist failed{RowStatus::Failed, ""};
    struct Case {
        const char* what;
        std::optional<QueryGist> previous;
        QueryGist current;
        bool changed;
    };
    // A change needs a previous gist, and neither side may be Failed. Otherwise any difference in
    // status or entry is a change, and identical gists, even two EmptyNumber ones, are not.
    const Case cases[] = {
        {"first query", std::nullopt, transit, false},
        {"same answer", transit, transit, false},
        {"new entry, same status", transit, later, true},
        {"new status", later, signedFor, true},
        {"stalled since", transit, stalled, true},
        {"still stalled", stalled, stalled, false},
        {"a trace at last", noRecord, transit, true},
        {"this query failed", transit, failed, false},
        {"only a failure before", failed, transit, false},
        {"empty line", QueryGist{RowStatus::EmptyNumber, ""}, QueryGist{RowStatus::EmptyNumber, ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsChange(c.previous, c.current), c.changed) << c.what;
}

TEST(ChangeRule, TheTooltipLineNamesBothStatuses) {
    // The line is "有更新：", then the old status name, " → ", then the new one, old status first.
    EXPECT_EQ(ChangeTipLine(RowStatus::InTransit, RowStatus::Signed), "有更新：运输中 → 已签收");
    EXPECT_EQ(ChangeTipLine(RowStatus::Delivering, RowStatus::Stalled), "有更新：派送中 → 停滞");
}

} // namespace
} // namespace app
