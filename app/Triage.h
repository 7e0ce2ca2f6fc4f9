#pragma once

// What the list shows of each row's status, and the two popup-menu items that act on
// statuses: asking again about the numbers that failed, and showing only the rows that
// need attention.

#include "RowStatus.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace app {

// Main thread: the row's tint and tooltip for its status (the reason for 无记录 and 查询失败).
void ShowRowStatus(int32_t row, RowStatus status, std::string_view reasonGbk);

// Main thread, before the popup opens: 重新查询失败的单号 is enabled only when some row
// failed and no batch runs; 只显示需要处理的 is checked while the filter is on.
void PrepareTriageMenu();
// Turns the filter off for a new window (the window's list starts with every row shown).
void ResetAttentionFilter();

// 重新查询失败的单号: a batch over the rows whose status is 查询失败.
std::optional<int64_t> OnRequeryFailed(std::span<const uint64_t> args);
// 只显示需要处理的: hides (or shows again) the rows whose status needs no attention.
std::optional<int64_t> OnAttentionOnly(std::span<const uint64_t> args);

} // namespace app
