#include "ListLoading.h"

#include "BatchQuery.h"
#include "app/numbers/NumberSources.h"
#include "app/query/QuerySettings.h"
#include "app/results/ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/view/RowList.h"
#include "app/view/WindowCaption.h"
#include "app/watch/BatchWatch.h"

#include "runtime/Gbk.h"

#include <algorithm>
#include <utility>

namespace app {
namespace {

// What the caption said about an earlier list or batch is over; a service address the
// tool cannot use is said again, since it is why Start stays refused.
void AnnounceNewRows(bool stopped) {
    if (auto address = ConfiguredServiceAddress(); !address)
        SetCaption(rt::Utf8ToGbk(address.message()));
    else if (!stopped)
        SetCaption(rt::Utf8ToGbk(LoadedNumbersText(NumberCount())));
}

// A batch over the rows that are about to go is stopped, as Stop does. Answers whether one ran.
bool StopForNewRows() {
    if (!BatchRunning())
        return false;
    StopBatch();
    return true;
}

} // namespace

bool LoadNumbers(const std::vector<std::string>& pathsGbk) {
    if (ExportInProgress()) {
        RefuseNumbersDuringExport();
        return false;
    }
    auto load = ReadNumberFiles(pathsGbk);
    if (!load) {
        SetCaption(rt::Utf8ToGbk(load.message()));
        return false;
    }
    std::vector<std::string> sources;
    for (const std::string& path : pathsGbk)
        sources.push_back(rt::PathToSystem(path));
    ReplaceNumberLines(load->numbers, sources);
    std::vector<FileIdentity>& loaded = TheList().loadedFiles;
    for (const FileIdentity& file : load->sources)
        if (std::find(loaded.begin(), loaded.end(), file) == loaded.end())
            loaded.push_back(file);
    if (load->numbers.inexactCount > 0)
        SetCaption(rt::Utf8ToGbk(InexactLinesText(load->numbers.inexactCount)));
    return true;
}

std::string InexactLinesText(int32_t count) { return std::to_string(count) + " 行单号无法原样读取，已列出但不查询"; }

void ReplaceNumbers(const std::vector<std::string>& numbersGbk, const std::vector<std::string>& sourcesUtf8) {
    NumberLines lines;
    lines.lines.reserve(numbersGbk.size());
    for (const std::string& number : numbersGbk)
        lines.lines.push_back({number, true});
    ReplaceNumberLines(lines, sourcesUtf8);
}

void ReplaceNumberLines(const NumberLines& lines, const std::vector<std::string>& sourcesUtf8) {
    if (ExportInProgress())
        return;
    CurrentList& list = TheList();
    const bool stopped = StopForNewRows();
    // The list that goes stays restorable; an empty one leaves the one before restorable.
    if (!list.rows.empty()) {
        std::swap(list.rows, list.previous);
        list.previousListId = list.history.listId();
    }
    list.rows.replace(lines);
    list.history.recordList(sourcesUtf8, list.rows);
    Watch().clear(list.rows.size());
    FillList(list.rows);
    ShowEmptyListHint();
    AnnounceNewRows(stopped);
}

std::string LoadedNumbersText(int32_t count) { return "已载入 " + std::to_string(count) + " 个单号"; }

bool RestorePreviousList() {
    CurrentList& list = TheList();
    if (list.previous.empty() || ExportInProgress())
        return false;
    StopForNewRows();
    const int64_t listId = list.history.listId();
    std::swap(list.rows, list.previous);
    // Answers from now on belong to the restored list's record.
    list.history.useList(list.previousListId);
    list.previousListId = listId;
    Watch().clear(list.rows.size());
    FillList(list.rows);
    ShowEmptyListHint();
    return true;
}

} // namespace app
