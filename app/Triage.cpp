/*
 * Maps each row status to a list tint and a tooltip, and handles the two triage items of the popup
 * menu. The attention filter is a single process-wide flag held in State(). Toggling the flag
 * passes the list a mask of tints to hide, so rows are hidden by their tint rather than one by
 * one. PrepareTriageMenu reads the flag and the failed count just before the popup opens.
 */
#include "Triage.h"

#include "BatchQuery.h"
#include "MainWindowIds.h"
#include "RowTable.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"
#include "units/ListRow.h"
#include "units/ListViewLibrary.h"

#include <array>
#include <string>
#include <vector>

namespace app {
namespace {

using units::RowTint;

// The tint of each status (by RowStatus). The statuses that need no attention get the quiet
// tints, the others the strong ones; 空单号 and rows not yet queried keep the list's colour.
constexpr std::array<RowTint, kRowStatusCount> kStatusTints = {
    RowTint::None,   // not queried
    RowTint::Green,  // 已签收
    RowTint::Sky,    // 派送中
    RowTint::Blue,   // 运输中
    RowTint::Yellow, // 已揽收
    RowTint::Orange, // 异常
    RowTint::Grey,   // 无记录
    RowTint::Purple, // 查询失败
    RowTint::None,   // 空单号
};

struct TriageState {
    bool attentionOnly = false;
};

TriageState& State() {
    static TriageState state;
    return state;
}

// Sets one bit per tint value for each status that needs no attention. Because the mask works per
// tint, statuses that share a tint (None serves two) cannot be told apart by it.
uint32_t NoAttentionTints() {
    uint32_t mask = 0;
    for (int32_t s = 0; s < kRowStatusCount; ++s)
        if (StatusNeedsNoAttention(static_cast<RowStatus>(s)))
            mask |= 1u << static_cast<uint32_t>(kStatusTints[static_cast<size_t>(s)]);
    return mask;
}

void SetMenuFlag(uint32_t item, int32_t property, bool on) {
    rt::SetUnitProperty(ids::kWindow, item, property, -1, on ? 1 : 0);
}

} // namespace

// An unqueried row gets an empty tip, which replaces any earlier one. The reason is shown only for
// NoRecord and Failed. The labels are converted to GBK so they join reasonGbk in one encoding.
void ShowRowStatus(int32_t row, RowStatus status, std::string_view reasonGbk) {
    const auto list = ids::ListRef();
    units::call::SetRowTint(list, row, static_cast<int32_t>(kStatusTints[static_cast<size_t>(status)]));
    std::string tip;
    if (status != RowStatus::NotQueried) {
        tip = rt::Utf8ToGbk("状态：") + rt::Utf8ToGbk(StatusName(status));
        if (!reasonGbk.empty() && (status == RowStatus::NoRecord || status == RowStatus::Failed))
            tip += rt::Utf8ToGbk("\n原因：") + std::string(reasonGbk);
    }
    units::call::SetRowTip(list, row, tip.c_str());
}

void PrepareTriageMenu() {
    bool anyFailed = Rows().count(RowStatus::Failed) > 0;
    SetMenuFlag(ids::kMenuRequeryFailed, ids::kMenuPropertyDisabled, !anyFailed || BatchRunning());
    SetMenuFlag(ids::kMenuAttentionOnly, ids::kMenuPropertyChecked, State().attentionOnly);
}

bool AttentionFilterOn() { return State().attentionOnly; }

void ResetAttentionFilter() { State().attentionOnly = false; }

// Does nothing while a batch runs. Otherwise it collects the failed rows in list order and starts
// no batch when there are none; StartBatch's result is not checked.
std::optional<int64_t> OnRequeryFailed(std::span<const uint64_t>) {
    if (BatchRunning())
        return std::nullopt;
    const RowTable& table = Rows();
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < table.size(); ++row)
        if (table.status(row) == RowStatus::Failed)
            rows.push_back(row);
    if (!rows.empty())
        StartBatch(rows);
    return std::nullopt;
}

std::optional<int64_t> OnAttentionOnly(std::span<const uint64_t>) {
    TriageState& state = State();
    // Turning the filter off passes a mask of 0, which shows every tint again.
    state.attentionOnly = !state.attentionOnly;
    units::call::SetHiddenTints(ids::ListRef(), state.attentionOnly ? NoAttentionTints() : 0);
    return std::nullopt;
}

} // namespace app
