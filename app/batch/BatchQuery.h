#pragma once

// batch/ — a batch over the list: loading a list, the worker, its progress and its end.
//
// The batch query: the worker that asks the tracking service about the numbers of the
// list's rows, and writes their answers into the rows.
//
// A batch reads the numbers the rows had when it started, up to K of them at once (see
// QueryScheduler), and ends cooperatively: Stop (and a drop, and the window's
// destruction) raises the batch's stop flag, marks its thread through TerminateThread,
// closes every request in flight and wakes every worker that waits. Every unit change
// of a worker runs on the main thread and checks the flag there first, so once the stop
// handler has returned no row of that batch changes.

#include "app/query/QueryScheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rows/RowTable.h"

namespace app {

struct RowAnswer;
class BatchWatch;

// Main thread: the watching rules over the batches (stalled rows, what changed).
BatchWatch& Watch();
// True while a started batch has not ended or been stopped.
bool BatchRunning();
// Starts a batch over the given rows of the list (0-based, in that order); the others stay
// as they are. False when a batch or an export runs, or the service setting is refused
// (the caption says why).
bool StartBatch(const std::vector<int32_t>& rows);
// Stop: the running batch, if any, ends (no row of it changes any more), the caption says
// so and Start is enabled again.
void StopBatch();
// The window is going: the running batch, if any, ends without a word.
void AbandonBatch();
// Start is refused while `disabled`, and always while the service address is one the tool
// cannot use.
void SetStartDisabled(bool disabled);
// Main thread: `ended` runs on the main thread each time a batch that was not stopped has
// written its completion caption (an empty function removes it). It must not end the
// program itself: the worker is still waiting for that call to return.
void SetBatchEndedHook(std::function<void()> ended);
// Main thread: `over` runs on the main thread after every batch, stopped ones included, once
// its worker is done with the rows (an empty function removes it).
void SetBatchOverHook(std::function<void()> over);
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
// Main thread: a row's company, and then its answer, written into the rows and shown in the
// list, as a batch writes them. A row that does not exist is left alone.
void WriteRowCompany(int32_t row, std::string_view companyGbk);
void WriteRowAnswer(int32_t row, const RowAnswer& answer);
// Of the last batch that ended without a stop: the rows that were 查询失败 when it ended
// (not sent because not held exactly, a request failed, or the reply had no trace).
int32_t UnansweredCount();

} // namespace app
