/*
 * Collects the rows still lacking an answer and drives two popup items from that.
 * PrepareMemoryMenu disables 恢复上次的单号 when no previous list exists, and disables 继续未完成的查询 while a
 * batch runs or when nothing is unanswered. The handlers restore the previous list and caption its
 * row count, or start a batch over only the unanswered rows.
 */
#include "ListMemory.h"

#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"

#include <string>

namespace app {

// Rows are scanned in order, so the indices come out ascending; statuses NotQueried, Failed,
// NotQueried give {0, 1, 2}.
std::vector<int32_t> UnansweredRows(const RowTable& rows) {
    std::vector<int32_t> unanswered;
    for (int32_t row = 0; row < rows.size(); ++row)
        if (rows.status(row) == RowStatus::NotQueried || rows.status(row) == RowStatus::Failed)
            unanswered.push_back(row);
    return unanswered;
}

void PrepareMemoryMenu() {
    auto disable = [](uint32_t item, bool off) {
        rt::SetUnitProperty(ids::kWindow, item, ids::kMenuPropertyDisabled, -1, off ? 1 : 0);
    };
    disable(ids::kMenuRestoreLast, !HasPreviousList());
    // Uses the same scan as OnResumeBatch, so the item is enabled exactly when the handler would
    // start a batch.
    disable(ids::kMenuResume, BatchRunning() || UnansweredRows(Rows()).empty());
}

std::optional<int64_t> OnRestoreLast(std::span<const uint64_t>) {
    if (RestorePreviousList())
        SetCaption(rt::Utf8ToGbk("已恢复上次的单号，共 " + std::to_string(Rows().size()) + " 个"));
    return std::nullopt;
}

std::optional<int64_t> OnResumeBatch(std::span<const uint64_t>) {
    // Checked again here rather than trusting the menu state, which was set when the popup opened.
    if (BatchRunning())
        return std::nullopt;
    std::vector<int32_t> rows = UnansweredRows(Rows());
    if (rows.empty())
        SetCaption(rt::Utf8ToGbk("没有未完成的单号"));
    else
        StartBatch(rows);
    return std::nullopt;
}

} // namespace app
