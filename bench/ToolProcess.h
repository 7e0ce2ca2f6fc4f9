/*
 * Forks and execs the built parcelq with the service address in PARCEL_SERVICE and Qt's offscreen
 * platform, timing from before the fork until wait4 returns and taking the peak memory from the
 * child's resource usage. WriteNumbers makes the input file such runs read.
 */
#pragma once

// Running the built program as a process for whole-tool benchmarks; it inherits the
// core its caller pinned itself to.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_tool {

struct RunResult {
    double seconds = 0;
    long peakKilobytes = 0;
    // Stays -1 when the child did not exit normally, such as when a signal killed it; 127 means
    // execv failed.
    int exitCode = -1;
};

// Runs parcelq with the arguments and the service address; its output is discarded.
inline RunResult RunTool(const std::vector<std::string>& args, const std::string& serviceAddress) {
    auto start = std::chrono::steady_clock::now();
    // freopen in the child flushes stdout, so anything still buffered here would otherwise be
    // written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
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
        // Reached only when execv fails; _exit skips the copied parent's exit handlers and stdio
        // flushing.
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
    // The pid and count in the name keep concurrent benchmarks and one-number and many-number
    // files apart.
    std::string path = "/tmp/parcelq-bench-" + std::to_string(getpid()) + "-" + std::to_string(count) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < count; ++i)
        std::fprintf(f, "%s%08d\r\n", prefix, i);
    std::fclose(f);
    return path;
}

} // namespace bench_tool
