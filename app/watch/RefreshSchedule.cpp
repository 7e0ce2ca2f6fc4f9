/*
 * Picks the rows a refresh asks about and tells when the interval since since_ has elapsed.
 */
#include "RefreshSchedule.h"

namespace app {

bool StatusIsFinal(RowStatus status) { return status == RowStatus::Signed || status == RowStatus::EmptyNumber; }

std::vector<int32_t> RowsToRefresh(std::span<const RowStatus> statuses) {
    std::vector<int32_t> rows;
    for (size_t row = 0; row < statuses.size(); ++row)
        if (!StatusIsFinal(statuses[row]))
            rows.push_back(static_cast<int32_t>(row));
    return rows;
}

bool RefreshSchedule::due(Clock::time_point now, int32_t minutes, bool batchRunning) const {
    // For example, with minutes 10 and the last batch ending at t, a refresh is due from t+10min;
    // with 0 or negative minutes it is never due.
    return minutes > 0 && !batchRunning && now - since_ >= std::chrono::minutes(minutes);
}

} // namespace app
