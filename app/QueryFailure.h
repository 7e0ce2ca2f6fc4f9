#pragma once

// Why a request of a number gave no usable answer, in the words the row's tooltip and
// the headless output show.

#include "WebPageOutcome.h"

#include <string>

namespace app {

// True when the request failed: no complete reply, or a final status that is not a success.
bool RequestFailed(const WebPageOutcome& outcome);
// The reason of a failed request (UTF-8); empty when it did not fail.
std::string FailureReason(const WebPageOutcome& outcome);
// The reason of a reply that lacks the fields of a trace (UTF-8).
std::string NoTraceFieldsReason();

} // namespace app
