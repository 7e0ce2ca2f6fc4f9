#pragma once

// query/ — asking the service: one number's requests, their outcome, the scheduler and the pace.
//
// The two requests of one number, and what its row gets from them.
//
// First the recognition request asks which company the number belongs to; its answer
// is the company cell, handed to `companyKnown` as soon as it arrives. Then the trace
// request asks for the number's trace with that company; its answer is the trace cell
// (the newest entry's time and description, or the service's message), every entry of
// the trace, the row's status and, when the row has no trace, the reason. A request that fails (no complete
// reply, or an HTTP error status) ends the query: what its reply would have written
// stays as it was, and the status 查询失败 with the reason says what went wrong.
//
// An empty number (an empty line) is asked about like any other: two requests, the cells
// from their replies. Only its status stays 空单号 whatever the replies say, without a
// reason: it never counts as a failure.
// The query runs on any thread; `stopRequested` is asked before every request and
// after each reply, and once it answers true nothing more is handed out.
//
// A caller that will ask again later (the service asked it to slow down) passes
// `endsAttempt`: it is asked with each request's outcome as soon as the reply is in, and
// when it answers true the query ends there, before anything of that reply is handed
// out. The answer then says endedForRetry and carries that outcome.

#include "WebPageOutcome.h"
#include "app/rows/RowStatus.h"
#include "app/rows/RowTable.h"

#include "runtime/Memory.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// What the row gets (RowAnswer), with the company cell and how the requests went.
struct NumberAnswer : RowAnswer {
    std::string company; // GBK: the company cell
    // The outcome of the request that made the row 查询失败, or the one that ended the
    // attempt; the default one otherwise.
    WebPageOutcome outcome;
    // The attempt ended at `outcome` for the caller to try again: no cell, no status.
    bool endedForRetry = false;
    // Some request of the query reached the service (it did not fail to connect).
    bool reachedService = false;
};

using StopCheck = std::function<bool()>;
using CompanyKnown = std::function<void(const std::string& companyGbk)>;
using EndsAttempt = std::function<bool(const WebPageOutcome& outcome)>;

// Asks the service at `serviceAddress` ("host" or "host:port") about `numberGbk`.
// Empty when stopped before the answer was complete.
std::optional<NumberAnswer> QueryNumber(std::string_view serviceAddress, std::string_view numberGbk,
                                        const StopCheck& stopRequested, const CompanyKnown& companyKnown,
                                        const EndsAttempt& endsAttempt = {});

// The answer of a number that cannot be held exactly: it is never sent as another one.
NumberAnswer UnsentAnswer();

// --- The steps, for the tests and for callers that make the requests themselves ---

// The company cell of a recognition reply body.
std::string CompanyOfReply(const rt::ByteSet& body);
// The answer from both replies: `company` from the recognition reply, the trace body
// and the outcomes of both requests (a failed one makes the row 查询失败 with no trace cell).
NumberAnswer AnswerOfReplies(std::string company, const WebPageOutcome& recognitionOutcome,
                             const rt::ByteSet& traceBody, const WebPageOutcome& traceOutcome);

} // namespace app
