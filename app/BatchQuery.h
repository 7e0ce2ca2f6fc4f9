#pragma once

// The batch query: the numbers of the last dropped file, the worker that asks the
// tracking service about each of them, and the handlers that load, start and stop.
//
// A batch works on its own copy of the numbers and ends cooperatively: Stop (and a
// drop, and the window's destruction) raises the batch's stop flag, marks the worker
// through TerminateThread, and closes the request in flight. Every unit change of the
// worker runs on the main thread and checks the flag there first, so once the stop
// handler has returned no row of that batch changes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "NumberFile.h"

namespace app {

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
// What a load did: whether the file was taken, why not (UTF-8), and how many of its lines
// are listed but will not be sent because they cannot be held exactly.
struct NumberLoad {
    bool loaded = false;
    std::string refusal;
    int32_t inexactCount = 0;
};
// Replaces the numbers and the list's rows from a GBK file name (the FilesDropped text).
// A refused file (see ReadNumberFile) empties the list, as one that holds nothing, and
// puts the reason in the caption; inexact lines are counted in the caption.
NumberLoad LoadNumbers(const char* fileNameGbk);
// Replaces the numbers and the list's rows with these lines (a running batch is stopped).
void ReplaceNumbers(const NumberLines& lines);
// The caption's and standard error's text for `count` inexact lines (UTF-8).
std::string InexactLinesText(int32_t count);
// True while a started batch has not ended or been stopped.
bool BatchRunning();
// Main thread: `ended` runs on the main thread each time a batch that was not stopped has
// written its completion caption (an empty function removes it). It must not end the
// program itself: the worker is still waiting for that call to return.
void SetBatchEndedHook(std::function<void()> ended);
// The handle of the most recently started worker while it runs (null otherwise).
const void* WorkerHandle();
// Main thread: waits (serving the workers' carried calls) until every worker, stopped
// ones included, has returned; false when the timeout passed first. The runtime's
// shutdown must not release what a worker still uses.
bool WaitForWorkers(std::chrono::milliseconds timeout);
// The number count of the last load.
int32_t NumberCount();
// Of the last batch that ended without a stop: the numbers that got no answer (not sent
// because not held exactly, or a request failed or had an error status).
int32_t UnansweredCount();

} // namespace app
