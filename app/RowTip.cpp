/*
 * Builds a row's UTF-8 tooltip: empty for an unqueried row, else its status, then its reason, days
 * since the latest entry and change line, each only when present.
 */
#include "RowTip.h"

#include "ChangeRule.h"

namespace app {

std::string RowTipText(const RowTipFacts& facts) {
    if (facts.status == RowStatus::NotQueried)
        return {};
    std::string tip = "状态：" + std::string(StatusName(facts.status));
    if (!facts.reasonUtf8.empty())
        tip += "\n原因：" + std::string(facts.reasonUtf8);
    if (facts.daysSinceLatest)
        tip += "\n最新轨迹距今：" + std::to_string(*facts.daysSinceLatest) + "天";
    if (facts.changedFrom)
        tip += "\n" + ChangeTipLine(*facts.changedFrom, facts.status);
    return tip;
}

} // namespace app
