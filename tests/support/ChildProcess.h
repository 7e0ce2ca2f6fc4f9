#pragma once

// Runs a piece of code in a forked child, for behaviour that ends the process
// (runtime errors, ExitProgram). The child's standard error is captured.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildResult {
    int exitCode = -1; // 0-255 when the child exited, -1 when it was killed by a signal
    std::string stderrText;
};

ChildResult RunInChild(const std::function<void()>& body);

struct ProgramResult {
    int exitCode = -1; // 0-255 when it exited, -1 when it was killed or could not start
    std::string stdoutText;
    std::string stderrText;
};

// How long a program may run before it is killed, with everything it started: a hang
// fails its test with the output so far instead of holding the whole run.
constexpr std::chrono::seconds kProgramDeadline{240};

// Runs a program to its end with the arguments and extra environment variables, its
// standard input empty; what it writes is captured (ProgramRun.h has the full form).
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

} // namespace testing_support
