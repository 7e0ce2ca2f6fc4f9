/*
 * Maps statuses to display names through one table indexed by the enum's value, so the table's
 * order must match RowStatus.
 */
#include "RowStatus.h"

#include <array>

namespace app {
namespace {

constexpr std::array<std::string_view, kRowStatusCount> kNames = {
    "", "已签收", "派送中", "运输中", "已揽收", "异常", "无记录", "查询失败", "空单号", "停滞",
};

} // namespace

std::string_view StatusName(RowStatus status) {
    auto i = static_cast<size_t>(status);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<RowStatus> StatusNamed(std::string_view nameUtf8) {
    // Starts at 1 so that NotQueried's empty name is never matched.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == nameUtf8)
            return static_cast<RowStatus>(i);
    return std::nullopt;
}

} // namespace app
