#include "Termination.h"

#include "runtime/files/AtomicFile.h"

#include <csignal>
#include <unistd.h>

namespace app {
namespace {

// Runs in the signal's context: only async-signal-safe calls.
void OnTerminationSignal(int signal) {
    rt::RemoveLiveTemporaries();
    ::_exit(128 + signal);
}

} // namespace

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The other signal waits while one is handled, so the two never interleave.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace app
