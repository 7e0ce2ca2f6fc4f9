#pragma once

// Running the built program and the stand-in service as processes for whole-tool
// benchmarks: both pinned to core 0, the service on a free loopback port.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_tool {

inline void PinToCoreZero() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The stand-in service on a free port; stopped on destruction.
class Service {
public:
    Service() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::fflush(nullptr); // the child must not repeat what is buffered
        pid_ = fork();
        if (pid_ == 0) {
            PinToCoreZero();
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::string exe = std::string(PARCEL_PROGRAM_DIR) + "/tracking-sim";
            execl(exe.c_str(), exe.c_str(), "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string line;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(fds[0]);
        auto colon = line.rfind(':');
        if (colon != std::string::npos)
            port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~Service() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct RunResult {
    double seconds = 0;
    long peakKilobytes = 0;
    int exitCode = -1;
};

// Runs parcelq with the arguments and the service address; its output is discarded.
inline RunResult RunTool(const std::vector<std::string>& args, const std::string& serviceAddress) {
    auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        PinToCoreZero();
        setenv("PARCEL_SERVICE", serviceAddress.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        std::string exe = std::string(PARCEL_PROGRAM_DIR) + "/parcelq";
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    RunResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string WriteNumbers(int count, const char* prefix) {
    std::string path = "/tmp/parcelq-bench-" + std::to_string(getpid()) + "-" + std::to_string(count) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < count; ++i)
        std::fprintf(f, "%s%08d\r\n", prefix, i);
    std::fclose(f);
    return path;
}

} // namespace bench_tool
