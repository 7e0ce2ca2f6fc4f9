#include "WindowEvents.h"

#include "AutoRefresh.h"
#include "Triage.h"
#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/numbers/NumberSources.h"
#include "app/query/QuerySettings.h"
#include "app/rows/CurrentList.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/view/WindowCaption.h"

#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <string>
#include <vector>

namespace app {

std::optional<int64_t> OnFilesDropped(std::span<const uint64_t> args) {
    // The text arrives by address: the argument is the address of the variable holding it.
    const char* fileList = nullptr;
    if (!args.empty() && args[0] != 0)
        fileList = *reinterpret_cast<const char* const*>(static_cast<uintptr_t>(args[0]));
    LoadNumbers(SplitFileList(fileList ? fileList : ""));
    return std::nullopt;
}

std::optional<int64_t> OnWindowLoaded(std::span<const uint64_t>) {
    ResetStatusFilter();
    StartAutoRefresh();
    units::call::RegisterWindow(ids::DragDropObjectRef(), rt::GetUnitWindowHandle(ids::ListRef()));
    // The trace column gives up the width a scroll bar takes, so 快递公司 stays in sight.
    units::call::SetFillColumn(ids::ListRef(), ids::Column::Trace);
    // A bad service address is said at once, not after the first Start.
    if (auto address = ConfiguredServiceAddress(); !address) {
        SetCaption(rt::Utf8ToGbk(address.message()));
        SetStartDisabled(true);
    } else {
        ShowEmptyListHint();
    }
    return std::nullopt;
}

std::optional<int64_t> OnStartClicked(std::span<const uint64_t>) {
    std::vector<int32_t> rows(static_cast<size_t>(NumberCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int32_t>(i);
    StartBatch(rows);
    return std::nullopt;
}

std::optional<int64_t> OnStopClicked(std::span<const uint64_t>) {
    StopBatch();
    return std::nullopt;
}

std::optional<int64_t> OnWindowDestroyed(std::span<const uint64_t>) {
    StopAutoRefresh();
    AbandonBatch();
    return std::nullopt;
}

} // namespace app
