#pragma once

// view/ — what the window shows: its unit ids, the caption, the list's rows, layout and dialogs.
//
// What the list shows of the row table: per row its sequence number, number, trace cell and
// company, its status as a tint and a tooltip, and a hint while it is empty. The list only
// shows; the rows are read from the table.

#include "app/rows/RowStatus.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

class RowTable;

// The text of a list column (ids::Column) of a row as the list shows it; empty for a row or
// column that does not exist. The outputs read the rows through this, never from the list.
std::string RowCell(const RowTable& rows, int32_t row, int32_t column);

// The whole days from the row's latest trace entry to now (WatchClock.h); nullopt without a trace.
std::optional<int32_t> DaysSinceLatest(const RowTable& rows, int32_t row);
// The same as the outputs write it: a bare whole number, empty without a trace.
std::string DaysSinceLatestCell(const RowTable& rows, int32_t row);

// Main thread: the list cleared and refilled with one row per row of the table.
void FillList(const RowTable& rows);
// Main thread: the list row shows the table row's company.
void ShowCompany(const RowTable& rows, int32_t row);
// Main thread: the list row shows the table row's status, and its trace cell unless the
// answer left that as it was; a row that changed since its number's previous query
// (`changedFrom`) is bold and its tooltip says from what.
void ShowAnswer(const RowTable& rows, int32_t row, bool traceWritten = true,
                std::optional<RowStatus> changedFrom = std::nullopt);
// Main thread: the list's hint while it has no rows, which offers the previous list when
// there is one.
void ShowEmptyListHint();

} // namespace app
