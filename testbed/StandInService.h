#pragma once

// The stand-in tracking service (tracking-sim) on a free loopback port for the life of the
// object, for the tests and the benchmarks.

#include <string>
#include <vector>

#include <sys/types.h>

namespace testbed {

class StandInService {
public:
    // Starts `program` with "--port 0" and the extra arguments, and waits (bounded) for its port.
    StandInService(const std::string& program, const std::vector<std::string>& extraArguments);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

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

// A loopback port that was free a moment ago: nothing listens there, so a connection to it
// is refused, as to a service that is down.
int ClosedLoopbackPort();

} // namespace testbed
