#pragma once

// Runs a program as a separate process with more control than RunProgram of
// ChildProcess.h: bytes for its standard input, variables removed from its
// environment, a terminal as its standard error, a hook once it runs (to signal it), a timeout, and what ended it and
// its peak memory.

#include "ChildProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProgramRun {
    std::string input;                                   // standard input's bytes, through a pipe closed after them
    std::vector<std::string> unset;                      // environment variables removed
    std::function<void(int pid)> started;                // called once it runs, before its output is read
    std::chrono::milliseconds timeout{kProgramDeadline}; // killed past this, with what it started
    // Watched once it runs the program (not while it is the test's forked copy), and
    // killed with what it started once its resident memory passes this (0: not watched).
    // Resident memory rather than an address-space limit: a sanitizer build reserves
    // terabytes of addresses that it never touches.
    long memoryCapKb = 0;
    bool stderrTerminal = false; // standard error is a pseudo-terminal (raw, bytes as written), not a pipe
};

struct ProgramOutcome : ProgramResult {
    int signal = 0;            // the signal that ended it, 0 when it exited
    bool timedOut = false;     // killed at the run's timeout
    long peakMemoryKb = 0;     // its peak resident memory: the kernel's high-water mark (VmHWM)
    bool memoryCapped = false; // killed at the run's memory cap
    // The program's own peak resident memory (VmHWM, sampled), when watched: unlike
    // peakMemoryKb it leaves out the test process the program was forked from.
    long programPeakKb = 0;
};

ProgramOutcome RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& environment, const ProgramRun& run);

} // namespace testing_support
