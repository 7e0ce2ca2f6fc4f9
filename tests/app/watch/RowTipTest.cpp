// What a row's tooltip says: its status, the reason, the age of its latest entry and what
// changed since the previous query.

#include "app/watch/RowTip.h"
#include "app/watch/ChangeMarks.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(RowTip, SaysWhatIsKnownOfTheRow) {
    struct Case {
        RowTipFacts facts;
        const char* tip;
    };
    const Case cases[] = {
        {{RowStatus::NotQueried, "", std::nullopt, std::nullopt}, ""},
        {{RowStatus::Signed, "", 0, std::nullopt}, "状态：已签收\n最新轨迹距今：0天"},
        {{RowStatus::Failed, "服务返回 HTTP 500", std::nullopt, std::nullopt},
         "状态：查询失败\n原因：服务返回 HTTP 500"},
        {{RowStatus::Stalled, "已停滞5天（运输中）", 5, RowStatus::InTransit},
         "状态：停滞\n原因：已停滞5天（运输中）\n最新轨迹距今：5天\n有更新：运输中 → 停滞"},
        {{RowStatus::InTransit, "", 1, RowStatus::InTransit},
         "状态：运输中\n最新轨迹距今：1天\n有更新：运输中 → 运输中"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowTipText(c.facts), c.tip);
}

TEST(ChangeMarks, MarksRowsUntilReset) {
    ChangeMarks marks;
    marks.reset(3);
    marks.mark(1, RowStatus::InTransit);
    marks.mark(1, RowStatus::Delivering); // marked again by a retry: counted once
    marks.mark(3, RowStatus::Signed);     // past the list
    marks.mark(-1, RowStatus::Signed);
    EXPECT_EQ(marks.count(), 1);
    EXPECT_EQ(marks.changedFrom(1), RowStatus::Delivering);
    EXPECT_EQ(marks.changedFrom(0), std::nullopt);
    EXPECT_EQ(marks.changedFrom(3), std::nullopt);
    marks.reset(3);
    EXPECT_EQ(marks.count(), 0);
    EXPECT_EQ(marks.changedFrom(1), std::nullopt);
}

} // namespace
} // namespace app
