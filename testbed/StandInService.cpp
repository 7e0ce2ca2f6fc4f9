#include "StandInService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <string_view>

extern char** environ;

namespace testbed {

namespace {

constexpr std::chrono::seconds kStartDeadline{20};
constexpr std::string_view kReadyPrefix = "listening on 127.0.0.1:";

} // namespace

StandInService::StandInService(const std::string& program, const std::vector<std::string>& extraArguments) {
    std::vector<std::string> arguments = {program, "--port", "0"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // argv points into the strings of `arguments`, which must stay alive until posix_spawn has
    // copied them.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child gives stdout the pipe's write end without the close-on-exec flag. The
    // service can write to it, while the read end still closes at exec.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(output[0]);
        error_ = "cannot start " + program + ": " + std::strerror(spawned);
        return;
    }

    // Read the first line, bounded by a deadline, without sleeping.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{output[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(output[0]);
    if (line.compare(0, kReadyPrefix.size(), kReadyPrefix) == 0)
        port_ = std::atoi(line.c_str() + kReadyPrefix.size());
    if (port_ <= 0) {
        error_ = "tracking-sim did not report its port: '" + line + "'";
        Stop();
    }
}

StandInService::~StandInService() { Stop(); }

std::string StandInService::address() const { return "127.0.0.1:" + std::to_string(port_); }

void StandInService::Stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

int ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace testbed
