/*
 * Decides which statuses are comparable answers, when two answered queries differ, and how a
 * changed row's tooltip line reads.
 */
#include "ChangeRule.h"

namespace app {

bool IsAnswer(RowStatus status) {
    return status != RowStatus::NotQueried && status != RowStatus::Failed && status != RowStatus::EmptyNumber;
}

bool IsChange(const std::optional<QueryGist>& previous, const QueryGist& current) {
    // With no previous query, or with either side failed, not queried or empty, the result is
    // never a change.
    if (!previous || !IsAnswer(previous->status) || !IsAnswer(current.status))
        return false;
    return previous->status != current.status || previous->latestEntry != current.latestEntry;
}

std::string ChangeTipLine(RowStatus before, RowStatus after) {
    return "有更新：" + std::string(StatusName(before)) + " → " + std::string(StatusName(after));
}

} // namespace app
