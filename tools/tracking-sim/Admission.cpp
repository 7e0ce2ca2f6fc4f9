/*
 * Decides, under one lock, whether each request is served. The global request counter drives the
 * 503 rule before the per-client one-second window drives the 429 rule, so a request refused with
 * 503 leaves that client's window untouched.
 */
#include "Admission.h"

namespace tracking_sim {

int Admission::Admit(const std::string& client, TimePoint arrival) {
    std::lock_guard lock(mutex_);
    ++requests_;
    if (failEvery_ > 0 && requests_ % static_cast<uint64_t>(failEvery_) == 0)
        return 503;
    if (rate_ <= 0)
        return 200;
    std::deque<TimePoint>& served = served_[client];
    while (!served.empty() && served.front() <= arrival - std::chrono::seconds(1))
        served.pop_front();
    if (served.size() >= static_cast<size_t>(rate_))
        return 429;
    served.push_back(arrival);
    return 200;
}

} // namespace tracking_sim
