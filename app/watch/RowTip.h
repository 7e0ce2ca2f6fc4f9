#pragma once

// The tooltip of a row: its status, the reason when there is one, how many whole days its
// latest trace entry is old, and what changed since the number's previous query.
//   状态：停滞
//   原因：已停滞5天（运输中）
//   最新轨迹距今：5天
//   有更新：运输中 → 停滞

#include "app/rows/RowStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct RowTipFacts {
    RowStatus status = RowStatus::NotQueried;
    std::string_view reasonUtf8;
    std::optional<int32_t> daysSinceLatest; // nullopt without a trace
    std::optional<RowStatus> changedFrom;   // the previous query's status when the row changed
};

// UTF-8; empty for a row not queried yet.
std::string RowTipText(const RowTipFacts& facts);

} // namespace app
