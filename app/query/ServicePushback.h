#pragma once

// Whether an exchange asks the tool to slow down: a reply 429 (too many requests) or
// 503 (service unavailable), with the delay its Retry-After gives, or a connection the
// service did not accept.

#include "QueryScheduler.h"
#include "WebPageOutcome.h"

#include <optional>

namespace app {

// The pushback of the exchange, or nothing when it was answered or failed otherwise.
std::optional<AttemptResult> PushbackOf(const WebPageOutcome& outcome);

} // namespace app
