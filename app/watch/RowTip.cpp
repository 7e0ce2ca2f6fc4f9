#include "RowTip.h"

#include "ChangeRule.h"

namespace app {

std::string RowTipText(const RowTipFacts& facts) {
    if (facts.status == RowStatus::NotQueried)
        return {};
    // Appended piece by piece: "literal" + temporary trips a false overlap warning in GCC.
    std::string tip = "状态：";
    tip.append(StatusName(facts.status));
    if (!facts.reasonUtf8.empty())
        tip.append("\n原因：").append(facts.reasonUtf8);
    if (facts.daysSinceLatest)
        tip.append("\n最新轨迹距今：").append(std::to_string(*facts.daysSinceLatest)).append("天");
    if (facts.changedFrom)
        tip.append("\n").append(ChangeTipLine(*facts.changedFrom, facts.status));
    return tip;
}

} // namespace app
