/*
 * Builds the full-trace dialog for a list row. The row's last-answer entries and the history's
 * entries for its number are merged once each and sorted newest first. They are converted from GBK
 * to UTF-8, alongside the row's number, company, status and any reason. OnShowTrace is the command
 * entry and returns no value.
 */
#include "TraceView.h"

#include "ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowStatus.h"
#include "app/rows/ToolHistory.h"

#include "runtime/Gbk.h"
#include "units/TraceDialog.h"

#include <algorithm>
#include <set>
#include <utility>

namespace app {

std::vector<TraceEntry> MergedTrace(std::vector<TraceEntry> entries, const std::vector<TraceEntry>& more) {
    // An entry is dropped only when both its time and its description match one already added. The
    // copy kept is the first one, from entries before more.
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<TraceEntry> merged;
    merged.reserve(entries.size() + more.size());
    auto add = [&](const TraceEntry& entry) {
        if (seen.emplace(entry.time, entry.description).second)
            merged.push_back(entry);
    };
    for (const TraceEntry& entry : entries)
        add(entry);
    for (const TraceEntry& entry : more)
        add(entry);
    // The service writes times as "YYYY-MM-DD hh:mm:ss", which sort as text.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TraceEntry& a, const TraceEntry& b) { return a.time > b.time; });
    return merged;
}

std::vector<TraceEntry> KnownTrace(const RowTable& rows, int32_t row) {
    // The history is looked up by the row's number bytes, so rows holding the same number show the
    // same stored entries.
    return MergedTrace(rows.trace(row), History().trace(rows.number(row)));
}

void ShowRowTrace(int32_t row) {
    const RowTable& rows = Rows();
    if (row < 0 || row >= rows.size())
        return;
    units::TraceDialogContent content;
    content.title = "完整轨迹";
    content.facts = {{"单号", rt::GbkToUtf8(rows.number(row))},
                     {"快递公司", rt::GbkToUtf8(rows.company(row))},
                     {"状态", std::string(StatusName(rows.status(row)))}};
    if (!rows.reason(row).empty())
        content.facts.push_back({"原因", rt::GbkToUtf8(rows.reason(row))});
    for (const TraceEntry& entry : KnownTrace(rows, row))
        content.entries.push_back({rt::GbkToUtf8(entry.time), rt::GbkToUtf8(entry.description)});
    content.noEntries = "没有轨迹记录";
    units::ShowTraceDialog(content);
}

std::optional<int64_t> OnShowTrace(std::span<const uint64_t>) {
    ShowRowTrace(SelectedRow());
    return std::nullopt;
}

} // namespace app
