// The notification after a batch names how many rows turned 异常, 停滞 or 已签收.

#include "app/watch/ChangeNotice.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

TEST(ChangeNotice, CountsTheRowsThatTurnedAttentionWorthyOrDelivered) {
    using S = RowStatus;
    struct Case {
        std::vector<RowStatus> changedTo;
        const char* body; // nullptr: no notice
    };
    const Case cases[] = {
        {{}, nullptr},
        {{S::InTransit, S::Delivering, S::NoRecord, S::PickedUp}, nullptr},
        {{S::Signed, S::InTransit, S::Signed}, "已签收 2 个"},
        {{S::Signed, S::Stalled, S::Exception, S::Stalled, S::Delivering, S::Stalled},
         "异常 1 个，停滞 3 个，已签收 1 个"},
        {{S::Stalled, S::Exception}, "异常 1 个，停滞 1 个"},
    };
    for (const Case& c : cases) {
        auto notice = ChangeNoticeFor(c.changedTo);
        ASSERT_EQ(notice.has_value(), c.body != nullptr) << c.changedTo.size();
        if (notice) {
            EXPECT_EQ(notice->summaryUtf8, "单号状态有变化");
            EXPECT_EQ(notice->bodyUtf8, c.body);
        }
    }
}

} // namespace
} // namespace app
