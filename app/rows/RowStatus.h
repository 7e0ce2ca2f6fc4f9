#pragma once

// The status a row gets when its query ends, and how the tool names it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class RowStatus : int32_t {
    NotQueried = 0, // no query has ended for the row yet
    Signed,         // 已签收: signed for or delivered
    Delivering,     // 派送中: out for delivery
    InTransit,      // 运输中: picked up and moving
    PickedUp,       // 已揽收: only the pick-up is recorded
    Exception,      // 异常: returned, refused, held, damaged, lost...
    NoRecord,       // 无记录: the service answered without a trace
    Failed,         // 查询失败: no usable answer
    EmptyNumber,    // 空单号: an empty line, kept but not sent
    Stalled,        // 停滞: on its way, but its latest entry is days old (see StallRule.h)
};
inline constexpr int32_t kRowStatusCount = 10;

// The status's name as the user sees it (UTF-8); empty for NotQueried.
std::string_view StatusName(RowStatus status);
// The status named `nameUtf8`, if any.
std::optional<RowStatus> StatusNamed(std::string_view nameUtf8);

// What a query said of a number, as far as a change is concerned (see ChangeRule.h).
struct QueryGist {
    RowStatus status = RowStatus::NotQueried;
    std::string latestEntry; // the newest trace entry (its time and description); empty without a trace
};

} // namespace app
