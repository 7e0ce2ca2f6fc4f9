#pragma once

// The list the tool holds: its rows, the list it replaced (which 恢复上次的单号 brings back),
// the files numbers were loaded from and the history both are kept in. Main thread only;
// every output reads the rows from here, and only loading and the batch change them.

#include "RowTable.h"
#include "ToolHistory.h"
#include "app/numbers/FileIdentity.h"

#include <cstdint>
#include <span>
#include <vector>

namespace app {

struct CurrentList {
    RowTable rows;
    RowTable previous; // the list the last load replaced, or at a start the history's last one
    int64_t previousListId = 0;
    ToolHistory history;
    std::vector<FileIdentity> loadedFiles; // every file numbers were loaded from
};

// The tool's one list.
CurrentList& TheList();

// Start-up: the rows become empty and their release is registered as an exit routine.
void InitialiseNumbers();
// The rows of the list, which every output reads.
const RowTable& Rows();
// The row count of the list.
int32_t NumberCount();
// Every file numbers were loaded from since the start: no export may replace one of them.
std::span<const FileIdentity> LoadedFiles();
// The tool's history (closed when there is none).
ToolHistory& History();
// Whether there is a previous list to restore.
bool HasPreviousList();
// Start-up: the previous list is the history's last one (its record's id, for its answers).
void SetPreviousList(RowTable rows, int64_t listId);

} // namespace app
