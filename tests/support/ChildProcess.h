#pragma once

// Runs a piece of code in a forked child, for behaviour that ends the process
// (runtime errors, ExitProgram). The child's standard error is captured.

#include <functional>
#include <string>

namespace testing_support {

struct ChildResult {
    int exitCode = -1;   // 0-255 when the child exited, -1 when it was killed by a signal
    std::string stderrText;
};

ChildResult RunInChild(const std::function<void()>& body);

} // namespace testing_support
