#pragma once

// The batch query: the rows of the list (RowTable), the worker that asks the tracking
// service about their numbers, and the handlers that load, start and stop.
//
// A batch reads the numbers the rows had when it started, up to K of them at once (see
// QueryScheduler), and ends cooperatively: Stop (and a drop, and the window's
// destruction) raises the batch's stop flag, marks its thread through TerminateThread,
// closes every request in flight and wakes every worker that waits. Every unit change
// of a worker runs on the main thread and checks the flag there first, so once the stop
// handler has returned no row of that batch changes.

#include "QueryScheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "NumberFile.h"
#include "RowTable.h"

namespace app {

struct RowAnswer;
class BatchWatch;
class ToolHistory;

// --- Event handlers (bound by the window template) -------------------------------------

// FilesDropped of the drop target: (address of the dropped text).
std::optional<int64_t> OnFilesDropped(std::span<const uint64_t> args);
// The window's event 0: registers the list as the drop target's window.
std::optional<int64_t> OnWindowLoaded(std::span<const uint64_t> args);
std::optional<int64_t> OnStartClicked(std::span<const uint64_t> args);
std::optional<int64_t> OnStopClicked(std::span<const uint64_t> args);
// The window's event 2.
std::optional<int64_t> OnWindowDestroyed(std::span<const uint64_t> args);

// --- The tool's state ------------------------------------------------------------------

// Start-up: the rows become empty and their release is registered as an exit routine.
void InitialiseNumbers();
// Replaces the rows by the numbers of the files (runtime paths, GBK). A refused load
// shows its reason in the caption and leaves the list and a running batch as they were;
// lines that cannot be held exactly are listed, not sent, and counted in the caption.
// Answers whether the numbers were loaded.
bool LoadNumbers(const std::vector<std::string>& pathsGbk);
// Every file numbers were loaded from since the start: no export may replace one of them.
std::span<const FileIdentity> LoadedFiles();
// Replaces the numbers and the list's rows (GBK texts, each held exactly); the sources say
// where they came from, for the history.
void ReplaceNumbers(const std::vector<std::string>& numbersGbk, const std::vector<std::string>& sourcesUtf8 = {});
// The one way the list is replaced by new numbers: a running batch is stopped first; each
// line becomes a row, and only the sendable ones are queried by the next batch. The list is
// recorded in the history, and the one it replaces (unless empty) becomes the previous list.
void ReplaceNumberLines(const NumberLines& lines, const std::vector<std::string>& sourcesUtf8 = {});
// Whether there is a previous list to restore.
bool HasPreviousList();
// Start-up: the previous list is the history's last one (its record's id, for its answers).
void SetPreviousList(RowTable rows, int64_t listId);
// Main thread: the tool's history (closed when there is none).
ToolHistory& History();
// Main thread: the watching rules over the batches (stalled rows, what changed).
BatchWatch& Watch();
// 恢复上次的单号: the previous list comes back as it was (a running batch is stopped), and
// the list it replaces becomes the previous one. False when there is none.
bool RestorePreviousList();
// The caption's and standard error's text for `count` inexact lines (UTF-8).
std::string InexactLinesText(int32_t count);
// The caption after a new list is loaded (UTF-8).
std::string LoadedNumbersText(int32_t count);
// True while a started batch has not ended or been stopped.
bool BatchRunning();
// Starts a batch over the given rows of the list (0-based, in that order); the others stay
// as they are. False when a batch or an export runs, or the service setting is refused
// (the caption says why).
bool StartBatch(const std::vector<int32_t>& rows);
// Main thread: `ended` runs on the main thread each time a batch that was not stopped has
// written its completion caption (an empty function removes it). It must not end the
// program itself: the worker is still waiting for that call to return.
void SetBatchEndedHook(std::function<void()> ended);
// Main thread: `shown` runs each time a batch's progress is shown (at most four times a
// second, and once more when it ends) with the terminal's progress line (UTF-8), then
// with an empty line when the batch has ended without a stop.
void SetBatchProgressHook(std::function<void(const std::string&)> shown);
// Batches started from now on use these limits instead of the stored settings.
void OverrideQueryLimits(const QueryLimits& limits);
// The handle of the most recently started worker while it runs (null otherwise).
const void* WorkerHandle();
// Main thread: waits (serving the workers' carried calls) until every worker, stopped
// ones included, has returned; false when the timeout passed first. The runtime's
// shutdown must not release what a worker still uses.
bool WaitForWorkers(std::chrono::milliseconds timeout);
// The row count of the last load.
int32_t NumberCount();
// Main thread: the rows of the list, which every output reads.
const RowTable& Rows();
// Main thread: a row's company, and then its answer, written into the rows and shown in the
// list, as a batch writes them. A row that does not exist is left alone.
void WriteRowCompany(int32_t row, std::string_view companyGbk);
void WriteRowAnswer(int32_t row, const RowAnswer& answer);
// Of the last batch that ended without a stop: the rows that were 查询失败 when it ended
// (not sent because not held exactly, a request failed, or the reply had no trace).
int32_t UnansweredCount();

} // namespace app
