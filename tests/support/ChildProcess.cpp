/*
 * Runs test code or a program in a forked child and collects what it writes, then waits for it and
 * turns its wait status into an exit code, -1 when a signal ended it. RunInChild makes one pipe
 * the child's standard error and reads that pipe to its end before waiting. RunProgram also gives
 * the child its own process group, /dev/null as input and one pipe per output stream. It drains
 * both pipes with ReadBoth until kProgramDeadline, and kills the whole group if that deadline
 * passes.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testing_support {

ChildResult RunInChild(const std::function<void()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    // Flushing every stdio stream before the fork keeps text still buffered in the parent from
    // being written a second time by the child's copy.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDERR_FILENO);
        body();
        std::fflush(nullptr);
        // _Exit skips atexit handlers and static destructors, which belong to the test process the
        // child was forked from.
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file, which comes once the child's copies of the write end close at its
    // exit; the parent closed its own copy just above, or this loop would never end.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.stderrText.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {

// Reads both pipes to their ends together, so that neither fills while the other is read;
// false when the deadline passed first.
bool ReadBoth(int out, int err, std::string& outText, std::string& errText,
              std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // At zero milliseconds left or below, the read ends still open are closed here and the
        // caller then kills the child.
        if (left.count() <= 0) {
            for (pollfd& fd : fds)
                if (fd.fd >= 0)
                    ::close(fd.fd);
            return false;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0)
            return true;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll ignores a descriptor of -1, so a stream that has ended stops waking the
                // loop while the other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

} // namespace

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so that a child that overstays ends with what it started.
        ::setpgid(0, 0);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Standard input comes from /dev/null, so a program that reads it sees end of file at once
        // instead of waiting.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(path.c_str(), argv.data());
        // Reached only when execv fails, so 127 then shows as the exit code.
        std::_Exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ProgramResult result;
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
    if (!ReadBoth(out[0], err[0], result.stdoutText, result.stderrText, deadline)) {
        ::kill(-pid, SIGKILL);
        result.stderrText += "\n[killed: still running after " + std::to_string(kProgramDeadline.count()) + " s]\n";
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testing_support
