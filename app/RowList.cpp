/*
 * Shows a RowTable in the main window's list view: FillList rebuilds every row, while ShowCompany
 * and ShowAnswer update one row after a query. RowCell and DaysSinceLatestCell derive cell texts
 * from the table without touching the view.
 */
#include "RowList.h"

#include "MainWindowIds.h"
#include "RowTable.h"
#include "StallRule.h"
#include "Triage.h"
#include "WatchClock.h"

#include "units/ListViewLibrary.h"

#include <string>

namespace app {

using ids::Column;

// Out-of-range rows and any other column give an empty text; the sequence is one-based, so row 0
// shows 1.
std::string RowCell(const RowTable& rows, int32_t row, int32_t column) {
    if (row < 0 || row >= rows.size())
        return {};
    switch (column) {
    case Column::Sequence:
        return std::to_string(row + 1);
    case Column::Number:
        return std::string(rows.number(row));
    case Column::Trace:
        return std::string(rows.traceCell(row));
    case Column::Company:
        return std::string(rows.company(row));
    default:
        return {};
    }
}

std::optional<int32_t> DaysSinceLatest(const RowTable& rows, int32_t row) {
    return DaysSinceEntry(rows.latestTraceTime(row), WatchNow());
}

// Empty when no day count can be derived from the latest trace time.
std::string DaysSinceLatestCell(const RowTable& rows, int32_t row) {
    auto days = DaysSinceLatest(rows, row);
    return days ? std::to_string(*days) : std::string();
}

void FillList(const RowTable& rows) {
    const auto list = ids::ListRef();
    // Cleared first, so a second FillList replaces the rows rather than appending.
    units::call::DeleteAllRows(list);
    std::string text;
    for (int32_t i = 0; i < rows.size(); ++i) {
        const int32_t row = units::call::InsertRow(list);
        text = std::to_string(i + 1);
        units::call::SetCellText(list, row, Column::Sequence, text.c_str());
        text = rows.number(i);
        units::call::SetCellText(list, row, Column::Number, text.c_str());
        // A fresh list has nothing more; a restored one has its answers.
        if (!rows.company(i).empty())
            ShowCompany(rows, i);
        if (rows.status(i) != RowStatus::NotQueried)
            ShowAnswer(rows, i, !rows.traceCell(i).empty());
    }
}

void ShowCompany(const RowTable& rows, int32_t row) {
    const std::string company(rows.company(row));
    units::call::SetCellText(ids::ListRef(), row, Column::Company, company.c_str());
}

void ShowAnswer(const RowTable& rows, int32_t row, bool traceWritten, std::optional<RowStatus> changedFrom) {
    if (traceWritten) {
        const std::string trace(rows.traceCell(row));
        units::call::SetCellText(ids::ListRef(), row, Column::Trace, trace.c_str());
    }
    ShowRowStatus(row, rows.status(row), rows.reason(row), DaysSinceLatest(rows, row), changedFrom);
    // Bold marks only rows whose status changed in this answer; a call without a previous status
    // clears the bold of an earlier change.
    units::call::SetRowBold(ids::ListRef(), row, changedFrom.has_value());
}

} // namespace app
