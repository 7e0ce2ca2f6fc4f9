#pragma once

// The batch query: the numbers of the last dropped file, the worker that asks the
// tracking service about each of them, and the handlers that load, start and stop.
//
// A batch works on its own copy of the numbers, up to K of them at once (see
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
#include <vector>

#include "NumberFile.h"

namespace app {

class RowResults;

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

// Start-up: the number array becomes empty and its release is registered as an exit routine.
void InitialiseNumbers();
// Replaces the numbers and the list's rows by the numbers of the files in a file list
// (the FilesDropped text: one path, or several each followed by CR LF). A refused load
// shows its reason in the caption and leaves the list and a running batch as they were;
// lines that cannot be held exactly are listed, not sent, and counted in the caption.
// Answers whether the numbers were loaded.
bool LoadNumbers(const char* fileListGbk);
// Every file numbers were loaded from since the start: no export may replace one of them.
std::span<const FileIdentity> LoadedFiles();
// Replaces the numbers and the list's rows (GBK texts, each held exactly).
void ReplaceNumbers(const std::vector<std::string>& numbersGbk);
// The one way the list is replaced: a running batch is stopped first; each line becomes
// a row, and only the sendable ones are queried by the next batch.
void ReplaceNumberLines(const NumberLines& lines);
// The caption's and standard error's text for `count` inexact lines (UTF-8).
std::string InexactLinesText(int32_t count);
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
// Batches started from now on use these limits instead of the stored settings.
void OverrideQueryLimits(const QueryLimits& limits);
// The handle of the most recently started worker while it runs (null otherwise).
const void* WorkerHandle();
// Main thread: waits (serving the workers' carried calls) until every worker, stopped
// ones included, has returned; false when the timeout passed first. The runtime's
// shutdown must not release what a worker still uses.
bool WaitForWorkers(std::chrono::milliseconds timeout);
// The number count of the last load.
int32_t NumberCount();
// Main thread: the status and reason of each row of the list.
const RowResults& Results();
// Of the last batch that ended without a stop: the rows that were 查询失败 when it ended
// (not sent because not held exactly, a request failed, or the reply had no trace).
int32_t UnansweredCount();

} // namespace app
