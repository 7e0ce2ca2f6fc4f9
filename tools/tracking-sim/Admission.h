#pragma once

// Which requests the service turns away, to let a client's politeness be tested:
// with a failure interval N every Nth request (counted over all clients) gets 503;
// with a rate R a client (by address) that had R requests served within the last
// second gets 429. Turned-away requests are not counted as served.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace tracking_sim {

class Admission {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // 0 switches either rule off.
    Admission(long ratePerSecond, long failEvery) : rate_(ratePerSecond), failEvery_(failEvery) {}

    // 200 when the request is to be served, else the status to answer it with. Thread-safe.
    int Admit(const std::string& client, TimePoint arrival);

private:
    const long rate_;
    const long failEvery_;
    std::mutex mutex_;
    uint64_t requests_ = 0;
    std::map<std::string, std::deque<TimePoint>> served_; // per client, within the last second
};

} // namespace tracking_sim
