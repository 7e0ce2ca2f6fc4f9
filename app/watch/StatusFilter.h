#pragma once

// The choices of the list's 筛选 submenu: 全部, each status, and 需要处理的 (the statuses that
// need someone to act: 异常, 停滞, 无记录, 查询失败). A choice shows only its rows; the item's
// caption carries how many rows it shows now, so the counts follow a running batch.

#include "app/rows/RowStatus.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace app {

inline constexpr int32_t kFilterChoiceCount = 11;

struct FilterChoice {
    enum class Kind { All, Status, NeedsAttention };
    Kind kind;
    RowStatus status; // for Kind::Status
};

// The submenu's choices in the order it lists them.
std::span<const FilterChoice> FilterChoices();

// The statuses whose rows `choice` hides, as a mask of bits (1 << status).
uint32_t HiddenStatuses(const FilterChoice& choice);

// Whether a row with `status` is shown under `choice`. A row not yet queried is shown only
// under 全部.
bool FilterShows(const FilterChoice& choice, RowStatus status);

// How many rows have each status, by RowStatus.
using StatusCounts = std::array<int32_t, kRowStatusCount>;

// The item's caption with the number of rows it shows: "全部 (12)", "异常 (7)", "需要处理的 (9)".
std::string FilterCaption(const FilterChoice& choice, const StatusCounts& counts);

} // namespace app
