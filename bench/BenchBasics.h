#pragma once

// What the benchmarks share: client and server on one core, timing and medians of
// rounds, and the stand-in service from the program directory as a child process.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

// Client and server on one core: on these machines two cores make loopback exchanges
// several times slower and far noisier. Threads and processes started later inherit it.
inline bool PinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

template <class F> double SecondsOf(F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// tracking-sim from the program directory on a free loopback port, stopped on destruction.
class StandInService {
public:
    // Extra arguments follow "--port 0" (a reply delay, politeness rules).
    explicit StandInService(std::vector<std::string> extraArguments = {}) {
        std::string program = std::string(PARCEL_PROGRAM_DIR) + "/tracking-sim";
        std::vector<std::string> arguments = {program, "--port", "0"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        std::string line;
        pollfd ready{output[0], POLLIN, 0};
        char buffer[128];
        while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&ready, 1, 20000) > 0) {
            ssize_t n = ::read(output[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        ::close(output[0]);
        constexpr std::string_view kReady = "listening on ";
        if (line.rfind(kReady, 0) != 0)
            return;
        address_ = line.substr(kReady.size(), line.find('\n') - kReady.size());
        port_ = std::atoi(address_.c_str() + address_.rfind(':') + 1);
    }
    ~StandInService() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // "127.0.0.1:PORT", empty when the service did not start.
    const std::string& address() const { return address_; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    int port_ = 0;
};

} // namespace bench
