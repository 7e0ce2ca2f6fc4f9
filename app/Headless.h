#pragma once

// Headless mode for scripts: the same program, window, units, handlers and worker
// on Qt's offscreen platform. It loads the file as a drop would, clicks the start
// button, waits for the batch to end, runs the requested exports and prints the
// final caption and the rows.

#include "app/numbers/NumberFile.h"

#include "runtime/files/Status.h"

#include <memory>
#include <string>

namespace app {

struct Options;
struct StoredList;

// Everything that can refuse a headless run, before anything is written: the service
// setting, the output paths (made absolute here) and the numbers file, which is read
// once ("-" is standard input). Answers its lines, or the reason.
rt::Result<std::shared_ptr<const NumberLines>> PrepareHeadless(Options& options);
// Queues the headless run over the prepared lines on the message loop; it ends the
// program when done.
void ScheduleHeadlessBatch(const Options& options, std::shared_ptr<const NumberLines> numbers);
// Queues the continuation of a list read back from the history: its rows as stored, then
// a batch over the rows without an answer; it ends the program as the batch run does.
void ScheduleHeadlessResume(const Options& options, std::shared_ptr<StoredList> list);
// --trace NUMBER: prints the number's stored entries, one per line, "time<TAB>description"
// newest first; answers the exit code (0 when it printed entries, 1 when none are stored).
// Needs the application object (Qt SQL), not the runtime.
int PrintStoredTrace(const Options& options);

} // namespace app
