// The stand-in's politeness rules: every Nth request fails with 503, and a client past
// its rate within any one second gets 429, other clients unaffected.

#include "Admission.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tracking_sim::Admission;

struct Arrival {
    const char* client;
    std::chrono::milliseconds at;
    int status;
};

void Expect(Admission& admission, const std::vector<Arrival>& arrivals) {
    const Admission::TimePoint start{};
    for (size_t i = 0; i < arrivals.size(); ++i)
        EXPECT_EQ(admission.Admit(arrivals[i].client, start + arrivals[i].at), arrivals[i].status) << "arrival " << i;
}

TEST(Admission, RateCountsServedRequestsPerClientOverAnyOneSecond) {
    Admission admission(2, 0);
    Expect(admission, {
                          {"a", 0ms, 200},
                          {"a", 400ms, 200},
                          {"a", 900ms, 429}, // a third within the second
                          {"b", 900ms, 200}, // another client has its own count
                          {"a", 999ms, 429},
                          {"a", 1000ms, 200}, // the first has left the window
                          {"a", 1300ms, 429}, // 400 ms and 1000 ms are within the second
                          {"a", 1400ms, 200},
                      });
}

TEST(Admission, EveryNthRequestFailsAndIsNotCountedAsServed) {
    Admission admission(2, 3);
    Expect(admission, {
                          {"a", 0ms, 200},
                          {"a", 0ms, 200},
                          {"a", 0ms, 503}, // third request over all clients
                          {"b", 0ms, 200},
                          {"a", 0ms, 429},
                          {"b", 0ms, 503},
                          {"a", 1000ms, 200},
                      });
    Admission open(0, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(open.Admit("a", {}), 200);
}

} // namespace
