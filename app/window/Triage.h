#pragma once

// The popup-menu items that act on statuses: asking again about the numbers that failed, and the 筛选 submenu that
// shows only the rows of a status (or those that need attention), each choice with its count.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// Main thread, before the popup opens: 重新查询失败的单号 is enabled only when some row
// failed and no batch runs; each 筛选 choice shows how many rows it holds now, and the
// current one is checked.
void PrepareTriageMenu();
// Shows every row again for a new window (the window's list starts with every row shown).
void ResetStatusFilter();
// Shows only the rows of the choice at `index` in FilterChoices(); an index out of range is ignored.
void ChooseFilter(int32_t index);

// 重新查询失败的单号: a batch over the rows whose status is 查询失败.
std::optional<int64_t> OnRequeryFailed(std::span<const uint64_t> args);
// 筛选 › choice `Index` of FilterChoices().
template <int32_t Index> std::optional<int64_t> OnFilterChosen(std::span<const uint64_t>) {
    ChooseFilter(Index);
    return std::nullopt;
}

} // namespace app
