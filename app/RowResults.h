#pragma once

// The status and reason of every row of the list, kept beside the rows' cells. Reasons
// repeat (the same connection error or service message for many numbers), so each
// distinct reason is held once and rows refer to it.

#include "RowStatus.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

class RowResults {
public:
    // Every row becomes NotQueried without a reason.
    void reset(int32_t rowCount);
    int32_t rowCount() const { return static_cast<int32_t>(statuses_.size()); }

    // Out-of-range rows are ignored (a late write for a list that was replaced).
    void set(int32_t row, RowStatus status, std::string_view reasonGbk);
    RowStatus status(int32_t row) const;
    // GBK; empty when the row has none.
    std::string_view reason(int32_t row) const;
    // How many rows have `status`.
    int32_t count(RowStatus status) const;

private:
    std::vector<RowStatus> statuses_;
    std::vector<int32_t> reasonIds_; // into reasons_; 0 is the empty reason
    std::vector<std::string> reasons_{std::string()};
    std::unordered_map<std::string, int32_t> reasonIdOf_;
};

} // namespace app
