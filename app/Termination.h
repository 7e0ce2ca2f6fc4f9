#pragma once

// SIGINT and SIGTERM end the tool at once and cleanly: the batch ends with the process,
// the temporary files of saves still being written are removed (the files they were to
// replace stay as they were), and the exit status is 128 plus the signal (130, 143).

namespace app {

void InstallTerminationHandlers();

} // namespace app
