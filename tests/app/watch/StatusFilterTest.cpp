// The 筛选 submenu's choices: which rows each shows and the counts in their captions.

#include "app/watch/StatusFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(StatusFilter, EachChoiceShowsItsRowsAndCountsThem) {
    // StatusCounts is indexed by a status cast to size_t, and value-initialisation starts every
    // count at zero.
    StatusCounts counts{};
    // A list in the middle of a batch: some rows not queried yet.
    counts[static_cast<size_t>(RowStatus::NotQueried)] = 5;
    counts[static_cast<size_t>(RowStatus::Signed)] = 4;
    counts[static_cast<size_t>(RowStatus::InTransit)] = 3;
    counts[static_cast<size_t>(RowStatus::Exception)] = 7;
    counts[static_cast<size_t>(RowStatus::Stalled)] = 12;
    counts[static_cast<size_t>(RowStatus::NoRecord)] = 1;
    counts[static_cast<size_t>(RowStatus::Failed)] = 2;
    counts[static_cast<size_t>(RowStatus::EmptyNumber)] = 1;

    std::vector<std::string> captions;
    for (const FilterChoice& choice : FilterChoices())
        captions.push_back(FilterCaption(choice, counts));
    // 全部 sums every count: 5+4+3+7+12+1+2+1 = 35. 需要处理的 sums Exception, Stalled, NoRecord and
    // Failed: 7+12+1+2 = 22. Statuses with no count still get a choice showing (0). NotQueried has
    // no choice of its own, so its 5 rows appear only in 全部.
    EXPECT_EQ(captions,
              (std::vector<std::string>{"全部 (35)", "已签收 (4)", "派送中 (0)", "运输中 (3)", "已揽收 (0)", "异常 (7)",
                                        "停滞 (12)", "无记录 (1)", "查询失败 (2)", "空单号 (1)", "需要处理的 (22)"}));

    // By the caption order above, the first choice is 全部 and the last is 需要处理的.
    const FilterChoice& all = FilterChoices().front();
    const FilterChoice& attention = FilterChoices().back();
    // A status choice built directly, not taken from FilterChoices, still filters on its own
    // status.
    const FilterChoice stalled{FilterChoice::Kind::Status, RowStatus::Stalled};
    // Every status value from 0 up to kRowStatusCount is checked against the three kinds of
    // choice.
    for (int32_t s = 0; s < kRowStatusCount; ++s) {
        auto status = static_cast<RowStatus>(s);
        bool needsAttention = status == RowStatus::Exception || status == RowStatus::Stalled ||
                              status == RowStatus::NoRecord || status == RowStatus::Failed;
        EXPECT_TRUE(FilterShows(all, status)) << StatusName(status);
        EXPECT_EQ(FilterShows(attention, status), needsAttention) << StatusName(status);
        EXPECT_EQ(FilterShows(stalled, status), status == RowStatus::Stalled) << StatusName(status);
    }
}

} // namespace
} // namespace app
