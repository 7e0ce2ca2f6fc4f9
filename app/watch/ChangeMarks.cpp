/*
 * Stores one signed byte per row, either -1 for unmarked or the RowStatus cast to int8_t, beside a
 * running count of marked rows.
 */
#include "ChangeMarks.h"

#include <algorithm>

namespace app {

void ChangeMarks::reset(int32_t rowCount) {
    before_.assign(static_cast<size_t>(std::max(rowCount, 0)), kUnmarked);
    count_ = 0;
}

void ChangeMarks::mark(int32_t row, RowStatus before) {
    if (row < 0 || static_cast<size_t>(row) >= before_.size())
        return;
    int8_t& slot = before_[static_cast<size_t>(row)];
    // Marking a row again replaces its before status without counting it twice.
    if (slot == kUnmarked)
        ++count_;
    slot = static_cast<int8_t>(before);
}

std::optional<RowStatus> ChangeMarks::changedFrom(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= before_.size() || before_[static_cast<size_t>(row)] == kUnmarked)
        return std::nullopt;
    return static_cast<RowStatus>(before_[static_cast<size_t>(row)]);
}

} // namespace app
