#pragma once

// Why a request of a number gave no usable answer, in the words the row's tooltip and
// the headless output show.

#include "WebPageOutcome.h"

#include <ctime>
#include <string>
#include <string_view>

namespace app {

// True when the request failed: no complete reply, or a final status that is not a success.
bool RequestFailed(const WebPageOutcome& outcome);
// The reason of a failed request (UTF-8); empty when it did not fail.
std::string FailureReason(const WebPageOutcome& outcome);
// The reason of a reply that lacks the fields of a trace (UTF-8).
std::string NoTraceFieldsReason();
// The reason of a number left unanswered when the batch gave up on a service it could
// never reach (UTF-8): the address, and what the last attempt to connect met.
std::string UnreachableServiceReason(std::string_view address, const std::string& detail);
// What a failed row's reason starts with when its trace cell still holds an earlier answer
// (UTF-8): when that answer came.
std::string OldTraceNote(std::time_t answeredAt);

} // namespace app
