#pragma once

// The popup-menu items that come from the tool's memory of lists: 恢复上次的单号 brings
// back the list before this one (after a start, the history's last list), and 继续未完成的
// 查询 asks only about the rows of this list that have no answer yet.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace app {

class RowTable;

// The rows without an answer: never asked, or asked without a usable answer (查询失败).
std::vector<int32_t> UnansweredRows(const RowTable& rows);

// Main thread, before the popup opens: each item is enabled only when it can act.
void PrepareMemoryMenu();

std::optional<int64_t> OnRestoreLast(std::span<const uint64_t> args);
std::optional<int64_t> OnResumeBatch(std::span<const uint64_t> args);

} // namespace app
