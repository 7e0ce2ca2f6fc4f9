#pragma once

// Runs the stand-in tracking service (tracking-sim from the program directory) on a
// free loopback port for the life of the object.

#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

// The directory of the running executable, without a trailing separator.
std::string ProgramDirectory();

class TrackingSim {
public:
    // Starts the service with "--port 0" and the extra arguments, and waits (bounded) for its port.
    // The program is tracking-sim beside the test unless another path is given.
    explicit TrackingSim(const std::vector<std::string>& extraArguments = {}, std::string program = {});
    ~TrackingSim();
    TrackingSim(const TrackingSim&) = delete;
    TrackingSim& operator=(const TrackingSim&) = delete;

    // Whether the service started and printed its port; error() says why not.
    bool running() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "127.0.0.1:P"
    std::string address() const;

private:
    void Stop();

    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

} // namespace testing_support
