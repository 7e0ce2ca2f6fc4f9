#pragma once

// What the benchmarks share: client and server on one core, timing and medians of
// rounds, and the stand-in service from the program directory as a child process.

#include "testbed/StandInService.h"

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
class StandInService : public testbed::StandInService {
public:
    // Extra arguments follow "--port 0" (a reply delay, politeness rules).
    explicit StandInService(const std::vector<std::string>& extraArguments = {})
        : testbed::StandInService(std::string(PARCEL_PROGRAM_DIR) + "/tracking-sim", extraArguments) {}
};

} // namespace bench
