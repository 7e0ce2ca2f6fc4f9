/*
 * Holds the single CurrentList as a function-local static, reached through accessors that read or
 * reset its parts. InitialiseNumbers empties both row tables, clears the previous id and registers
 * ReleaseRows so the rows are emptied at exit.
 */
#include "CurrentList.h"

#include "runtime/Gates.h"

#include <utility>

namespace app {
namespace {

void ReleaseRows(int32_t) { TheList().rows.replace({}); }

} // namespace

CurrentList& TheList() {
    static CurrentList list;
    return list;
}

void InitialiseNumbers() {
    CurrentList& list = TheList();
    list.rows.replace({});
    list.previous.replace({});
    list.previousListId = 0;
    rt::RegisterExitRoutine(ReleaseRows);
}

const RowTable& Rows() { return TheList().rows; }

int32_t NumberCount() { return TheList().rows.size(); }

std::span<const FileIdentity> LoadedFiles() { return TheList().loadedFiles; }

ToolHistory& History() { return TheList().history; }

bool HasPreviousList() { return !TheList().previous.empty(); }

void SetPreviousList(RowTable rows, int64_t listId) {
    // Rows and id are set together, so previousListId stays the id of the rows now in previous.
    TheList().previous = std::move(rows);
    TheList().previousListId = listId;
}

} // namespace app
