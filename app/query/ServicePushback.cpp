/*
 * Turns a finished exchange into a pushback result: a refused connection carries no delay (-1),
 * and a 429 or 503 reply carries its Retry-After seconds.
 */
#include "ServicePushback.h"

namespace app {
namespace {

constexpr int32_t kTooManyRequests = 429;
constexpr int32_t kServiceUnavailable = 503;

} // namespace

std::optional<AttemptResult> PushbackOf(const WebPageOutcome& outcome) {
    if (outcome.failure == WebPageFailure::Connect)
        return AttemptResult{true, -1};
    if (outcome.failure == WebPageFailure::None &&
        (outcome.httpStatus == kTooManyRequests || outcome.httpStatus == kServiceUnavailable))
        return AttemptResult{true, outcome.retryAfterSeconds};
    return std::nullopt;
}

} // namespace app
