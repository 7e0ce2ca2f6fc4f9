#pragma once

// Which rows changed since their number's previous query, and from what: the marks a
// batch leaves (bold text and a tooltip line) until the next batch starts.

#include "app/rows/RowStatus.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace app {

class ChangeMarks {
public:
    // No row marked, for a list of `rowCount` rows.
    void reset(int32_t rowCount);
    // Rows out of range are ignored (a late write for a list that was replaced).
    void mark(int32_t row, RowStatus before);
    // The status the row changed from, if it is marked.
    std::optional<RowStatus> changedFrom(int32_t row) const;
    int32_t count() const { return count_; }

private:
    // By row: the status before, or kUnmarked.
    static constexpr int8_t kUnmarked = -1;
    std::vector<int8_t> before_;
    int32_t count_ = 0;
};

} // namespace app
