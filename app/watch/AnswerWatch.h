#pragma once

// What the watching rules make of a number's answer as it reaches its row: the stall rule
// may turn its status into 停滞, and the result is compared with the number's previous
// query (see StallRule.h and ChangeRule.h).

#include "ChangeRule.h"
#include "app/rows/RowStatus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct WatchedAnswer {
    RowStatus status;
    std::string reasonGbk;
    std::optional<RowStatus> changedFrom; // the previous query's status when the row changed
};

// `latestEntryTime` is the time of the answer's newest trace entry (empty without a trace);
// `traceCellGbk` stands for the newest entry in the comparison, as it does in the history.
WatchedAnswer WatchAnswer(RowStatus status, std::string_view reasonGbk, std::string_view latestEntryTime,
                          std::string_view traceCellGbk, const std::optional<QueryGist>& previous, int32_t stalledDays,
                          std::chrono::sys_seconds now);

} // namespace app
