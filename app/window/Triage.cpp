/*
 * Keeps the chosen 筛选 index in a function-local static and updates the popup's status items from
 * the current rows. PrepareTriageMenu recounts every status each time the popup opens, then
 * rewrites each choice's caption and check mark. ChooseFilter validates the index before it
 * records the choice and hides the other groups in the list. OnRequeryFailed starts a batch over
 * the failed rows only.
 */
#include "Triage.h"

#include "app/batch/BatchQuery.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"
#include "app/watch/StatusFilter.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <string>
#include <vector>

namespace app {
namespace {

struct TriageState {
    int32_t filter = 0; // index into FilterChoices()
};

// Created on first use and shared by every function below.
TriageState& State() {
    static TriageState state;
    return state;
}

void SetMenuFlag(uint32_t item, int32_t property, bool on) {
    rt::SetUnitProperty(ids::kWindow, item, property, -1, on ? 1 : 0);
}

} // namespace

void PrepareTriageMenu() {
    bool anyFailed = Rows().count(RowStatus::Failed) > 0;
    SetMenuFlag(ids::kMenuRequeryFailed, ids::kMenuPropertyDisabled, !anyFailed || BatchRunning());
    StatusCounts counts{};
    // The counts are indexed by the numeric RowStatus value from 0 to kRowStatusCount - 1.
    for (int32_t s = 0; s < kRowStatusCount; ++s)
        counts[static_cast<size_t>(s)] = Rows().count(static_cast<RowStatus>(s));
    std::span<const FilterChoice> choices = FilterChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        const uint32_t item = ids::kMenuFilterFirst + static_cast<uint32_t>(i);
        const std::string caption = rt::Utf8ToGbk(FilterCaption(choices[i], counts));
        // The caption is passed as a pointer into a local string that lives only until the end of
        // this iteration.
        rt::SetUnitProperty(ids::kWindow, item, ids::kMenuPropertyCaption, -1,
                            reinterpret_cast<uintptr_t>(caption.c_str()));
        SetMenuFlag(item, ids::kMenuPropertyChecked, static_cast<int32_t>(i) == State().filter);
    }
}

void ResetStatusFilter() { State().filter = 0; }

void ChooseFilter(int32_t index) {
    std::span<const FilterChoice> choices = FilterChoices();
    // An out-of-range index leaves both the stored choice and the list as they were.
    if (index < 0 || static_cast<size_t>(index) >= choices.size())
        return;
    State().filter = index;
    units::call::SetHiddenGroups(ids::ListRef(), HiddenStatuses(choices[static_cast<size_t>(index)]));
}

std::optional<int64_t> OnRequeryFailed(std::span<const uint64_t>) {
    // Checked again here rather than relying on the item having been disabled when the popup
    // opened.
    if (BatchRunning())
        return std::nullopt;
    const RowTable& table = Rows();
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < table.size(); ++row)
        if (table.status(row) == RowStatus::Failed)
            rows.push_back(row);
    // With no failed rows no batch is started.
    if (!rows.empty())
        StartBatch(rows);
    return std::nullopt;
}

} // namespace app
