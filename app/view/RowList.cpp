#include "RowList.h"

#include "MainWindowIds.h"
#include "app/declared/ToolTexts.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/watch/RowTip.h"
#include "app/watch/StallRule.h"
#include "app/watch/WatchClock.h"

#include "runtime/Gbk.h"
#include "units/ListRow.h"
#include "units/ListViewLibrary.h"

#include <array>
#include <string>

namespace app {
namespace {

using units::RowTint;

// The tint of each status (by RowStatus). The statuses that need no attention get the quiet
// tints, the others the strong ones; 空单号 and rows not yet queried keep the list's colour.
constexpr std::array<RowTint, kRowStatusCount> kStatusTints = {
    RowTint::None,       // not queried
    RowTint::Green,      // 已签收
    RowTint::Sky,        // 派送中
    RowTint::Blue,       // 运输中
    RowTint::Yellow,     // 已揽收
    RowTint::Orange,     // 异常
    RowTint::Grey,       // 无记录
    RowTint::Purple,     // 查询失败
    RowTint::None,       // 空单号
    RowTint::Vermillion, // 停滞
};

void ShowRowStatus(int32_t row, RowStatus status, std::string_view reasonGbk, std::optional<int32_t> daysSinceLatest,
                   std::optional<RowStatus> changedFrom) {
    const auto list = ids::ListRef();
    units::call::SetRowTint(list, row, static_cast<int32_t>(kStatusTints[static_cast<size_t>(status)]));
    // The row's group is its status, so that the 筛选 choice hides it or shows it as it changes.
    units::call::SetRowGroup(list, row, static_cast<int32_t>(status));
    const std::string reason = rt::GbkToUtf8(reasonGbk);
    const std::string tip = rt::Utf8ToGbk(RowTipText({status, reason, daysSinceLatest, changedFrom}));
    units::call::SetRowTip(list, row, tip.c_str());
}

} // namespace

using ids::Column;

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

std::string DaysSinceLatestCell(const RowTable& rows, int32_t row) {
    auto days = DaysSinceLatest(rows, row);
    return days ? std::to_string(*days) : std::string();
}

void FillList(const RowTable& rows) {
    const auto list = ids::ListRef();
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
    units::call::SetRowBold(ids::ListRef(), row, changedFrom.has_value());
}

void ShowEmptyListHint() {
    std::string hint = ToolTextGbk(ToolText::EmptyListHint);
    if (HasPreviousList())
        hint += rt::Utf8ToGbk("\n右键菜单里的【恢复上次的单号】可以找回上次的单号");
    units::call::SetEmptyHint(ids::ListRef(), hint.c_str());
}

} // namespace app
