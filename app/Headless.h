#pragma once

// Headless mode for scripts: the same program, window, units, handlers and worker
// on Qt's offscreen platform. It loads the file as a drop would, clicks the start
// button, waits for the batch to end, runs the requested exports and prints the
// final caption and the rows.

#include <string>

namespace app {

struct Options;

// Why the batch file cannot be used (empty when it can be read).
std::string CheckBatchFile(const std::string& pathUtf8);
// Queues the headless run on the message loop; it ends the program when done.
void ScheduleHeadlessBatch(const Options& options);

} // namespace app
