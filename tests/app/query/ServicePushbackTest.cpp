// Which exchanges make the batch slow down and retry.

#include "app/query/ServicePushback.h"

#include <gtest/gtest.h>

namespace app_testing {
namespace {

using app::WebPageFailure;

// Only a 429 or 503 reply on an exchange with no failure, or a Connect failure, asks for pushback;
// a 503 on a Cut exchange, a 500 and a Timeout do not.
TEST(ServicePushback, BusyRepliesAndRefusedConnectionsPushBack) {
    struct Case {
        WebPageFailure failure;
        int32_t status;
        int32_t retryAfter;
        // Whether PushbackOf is expected to return a value for this case.
        bool pushback;
    };
    const Case cases[] = {
        {WebPageFailure::None, 429, 1, true},       {WebPageFailure::None, 503, -1, true},
        {WebPageFailure::None, 503, 120, true},     {WebPageFailure::Connect, 0, -1, true},
        {WebPageFailure::None, 200, -1, false},     {WebPageFailure::None, 500, 3, false},
        {WebPageFailure::None, 404, -1, false},     {WebPageFailure::Timeout, 0, -1, false},
        {WebPageFailure::Cut, 503, -1, false},      {WebPageFailure::Stopped, 0, -1, false},
        {WebPageFailure::TooLarge, 200, -1, false}, {WebPageFailure::Other, 0, -1, false},
    };
    for (const Case& c : cases) {
        auto pushback = app::PushbackOf({c.failure, c.status, c.retryAfter, ""});
        ASSERT_EQ(pushback.has_value(), c.pushback) << c.status;
        if (pushback) {
            // The Retry-After seconds pass through unchanged, so -1 stays -1, as in the second 503
            // case and the Connect case.
            EXPECT_EQ(pushback->retryAfterSeconds, c.retryAfter) << c.status;
        }
    }
}

} // namespace
} // namespace app_testing
