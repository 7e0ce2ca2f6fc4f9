#pragma once

// 查看完整轨迹… (and Enter on a row): the selected row's number, company and status, and
// every trace entry known for its number, newest first, in a dialog the user can copy from.

#include "app/rows/RowTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app {

// Every entry of both traces, each once, newest first (by time; equal times keep the
// order the entries came in).
std::vector<TraceEntry> MergedTrace(std::vector<TraceEntry> entries, const std::vector<TraceEntry>& more);

// The whole trace the tool knows of a row's number: its last answer's entries and, with
// a history, every entry stored for the number.
std::vector<TraceEntry> KnownTrace(const RowTable& rows, int32_t row);

// Main thread: the dialog for a row of the list; nothing for a row that does not exist.
void ShowRowTrace(int32_t row);

std::optional<int64_t> OnShowTrace(std::span<const uint64_t> args);

} // namespace app
