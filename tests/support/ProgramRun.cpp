/*
 * Runs a program in a forked child and reports how it ended. Its standard input and output are
 * pipes, and its standard error is a pipe or a raw pseudo-terminal. The parent feeds the input
 * from one thread, samples the child's memory from another through MemoryWatch, and reads both
 * outputs with ReadBoth until their ends or the run's timeout. After a timeout the child's process
 * group is killed and the output drained for up to ten more seconds. wait4 then gives the exit
 * status and the kernel's peak memory, and only after that are the feeder and watcher joined.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes to their ends together, so that neither fills while the other is read;
// false when the deadline came first.
bool ReadBoth(int out, int err, std::string& outText, std::string& errText, Clock::time_point deadline) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Each poll waits at most a second, so the deadline is checked at least once a second; an
        // interrupted poll (EINTR) just goes round again.
        int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // A read of zero or an error both end the stream; on Linux a pseudo-terminal master
            // reports an error rather than zero once the program's side is closed.
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// A field of a process's status in KB, -1 once it is gone (or a zombie, which has none).
long StatusKb(pid_t pid, const char* field) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status)
        return -1;
    // The space after the colon in the format matches any run of whitespace, so "VmRSS:   1234 kB"
    // yields 1234; a field that is never found leaves -1.
    const std::string format = std::string(field) + ": %ld";
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format.c_str(), &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// Watches a process's resident memory from a thread of its own, from the moment it runs
// the program: kills its group past the cap and keeps its peak. Stops once the process
// is gone or when finished.
class MemoryWatch {
public:
    MemoryWatch(pid_t pid, long capKb, const std::string& program) {
        if (capKb <= 0)
            return;
        std::error_code ec;
        // The /proc exe link names the running binary fully resolved, so the program's path is
        // resolved the same way; until they match, the process is still the forked copy of the
        // test and is not sampled.
        const std::filesystem::path expected = std::filesystem::canonical(program, ec);
        watcher_ = std::thread([this, pid, capKb, expected] {
            const std::filesystem::path exe = "/proc/" + std::to_string(pid) + "/exe";
            while (!stop_.load()) {
                std::error_code readError;
                if (std::filesystem::read_symlink(exe, readError) != expected) {
                    // While the link does not match yet, the watcher gives up only once the
                    // process is gone: a read error other than a denied permission, together with
                    // no VmRSS left.
                    if (readError && readError != std::errc::permission_denied && StatusKb(pid, "VmRSS") < 0)
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                long rss = StatusKb(pid, "VmRSS");
                if (rss < 0)
                    return;
                // VmHWM is the kernel's own high-water mark, so the peak also catches rises that
                // happen between the 5 ms samples.
                peak_.store(std::max(peak_.load(), StatusKb(pid, "VmHWM")));
                if (rss > capKb) {
                    capped_.store(true);
                    ::kill(-pid, SIGKILL);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~MemoryWatch() { finish(); }
    // Called before the results are read, so the watcher has stopped writing capped_ and peak_; a
    // second call only sets stop_ again, as the thread is no longer joinable.
    void finish() {
        stop_.store(true);
        if (watcher_.joinable())
            watcher_.join();
    }
    bool capped() const { return capped_.load(); }
    long peakKb() const { return peak_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> capped_{false};
    std::atomic<long> peak_{0};
    std::thread watcher_;
};

// A pseudo-terminal that passes bytes unchanged: {master, slave}, both closed on exec.
bool OpenRawTerminal(int fds[2]) {
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&fds[0], &fds[1], nullptr, &raw, nullptr) != 0)
        return false;
    // openpty gives descriptors without close-on-exec; setting it keeps them out of the program,
    // whose standard error is the dup2'd copy, which does not carry the flag.
    for (int i = 0; i < 2; ++i)
        ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
    return true;
}

} // namespace

ProgramOutcome RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& environment, const ProgramRun& run) {
    int out[2], err[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (run.stderrTerminal ? !OpenRawTerminal(err) : ::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (::pipe2(in, O_CLOEXEC) != 0) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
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
        // Its own process group, so that a program that overstays ends with what it started.
        ::setpgid(0, 0);
        // Variables are removed before the extra ones are set, so a name that appears in both
        // lists ends up with the given value.
        for (const auto& name : run.unset)
            ::unsetenv(name.c_str());
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(path.c_str(), argv.data());
        // Reached only when execv fails, so 127 then shows as the exit code.
        std::_Exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProgramOutcome result;
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]})
            ::close(fd);
        return result;
    }
    // The input goes in from a thread of its own, so a large input cannot block the reading.
    std::thread feeder([fd = in[1], input = run.input] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // SIGPIPE is blocked in this thread only: writing to a program that exited without reading
        // all its input then fails with EPIPE and ends the loop instead of killing the test
        // process.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Writes until every byte is in, then closes the write end so the program sees end of
        // file; an empty input closes it at once.
        for (size_t done = 0; done < input.size();) {
            ssize_t n = ::write(fd, input.data() + done, input.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    // Built after the fork, so the watcher may start while the child is still the test's copy; it
    // waits for the exec itself.
    MemoryWatch memory(pid, run.memoryCapKb, path);
    // The hook runs before any output is read; what the program writes meanwhile waits in the
    // pipes.
    if (run.started)
        run.started(pid);
    if (!ReadBoth(out[0], err[0], result.stdoutText, result.stderrText, Clock::now() + run.timeout)) {
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
        result.stderrText += "\n[killed: still running after " +
                             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(run.timeout).count()) +
                             " s]\n";
        // After the kill, the outputs are read again for up to ten seconds to pick up what was
        // written before it and to reach the pipes' ends.
        ReadBoth(out[0], err[0], result.stdoutText, result.stderrText, Clock::now() + std::chrono::seconds(10));
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // The feeder is joined only after the program is reaped; a blocked write then fails because no
    // reader is left, so the join cannot wait forever on a program that never read.
    feeder.join();
    memory.finish();
    result.memoryCapped = memory.capped();
    result.programPeakKb = memory.peakKb();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // ru_maxrss is in kilobytes on Linux and counts the child from the fork, so it includes the
    // memory of the test process it was copied from.
    result.peakMemoryKb = usage.ru_maxrss;
    return result;
}

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    // Uses ProgramRun's defaults: empty input, nothing unset, a pipe for standard error,
    // kProgramDeadline and no memory watch.
    return RunProgram(path, arguments, environment, ProgramRun{});
}

} // namespace testing_support
