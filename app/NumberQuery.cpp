/*
 * Queries one tracking number against the service in two requests and turns the replies into a
 * NumberAnswer. A POST to the recognition path names the company; a GET to the trace path with the
 * escaped company and number returns the trace. Both replies are URL-decoded and read as fields
 * between a key and a terminator text. QueryNumber drives the requests, checks stopRequested
 * between them and lets endsAttempt hand an outcome back for a retry; AnswerOfReplies turns the
 * decoded trace into status, trace cell, entries and reason.
 */
#include "NumberQuery.h"

#include "QueryFailure.h"
#include "StatusKeywords.h"
#include "TextBetween.h"
#include "ToolTexts.h"
#include "UrlDecode.h"
#include "UrlEscape.h"
#include "WebPageAccess.h"

#include "runtime/Gbk.h"

#include <algorithm>

namespace app {
namespace {

rt::Text DecodedReply(const rt::ByteSet& body) {
    rt::Text text = rt::call::ToText(rt::Triplet::ByteSet(body.get()));
    return UrlDecode(text, true);
}

rt::Text Field(const rt::Text& reply, ToolText key) {
    return TextBetween(reply, ToolTextGbk(key), ToolTextGbk(ToolText::ValueTerminator), 0, false);
}

// The answer of an attempt that ends at `outcome` for the caller to try again.
NumberAnswer EndedForRetry(const WebPageOutcome& outcome) {
    NumberAnswer answer;
    answer.outcome = outcome;
    answer.endedForRetry = true;
    return answer;
}

void Fail(NumberAnswer& answer, const WebPageOutcome& outcome, const std::string& reasonUtf8) {
    answer.status = RowStatus::Failed;
    answer.reason = rt::Utf8ToGbk(reasonUtf8);
    answer.outcome = outcome;
}

// The answer of a query that ended at a failed request.
NumberAnswer FailedRequest(std::string company, const WebPageOutcome& outcome) {
    NumberAnswer answer;
    answer.company = std::move(company);
    answer.writesTrace = false;
    Fail(answer, outcome, FailureReason(outcome));
    return answer;
}

// The reply's entries as it lists them, newest first: the n-th time with the n-th
// description, so that the first entry is the one the trace cell shows.
std::vector<TraceEntry> TraceEntriesOf(const rt::Text& reply) {
    const char* terminator = ToolTextGbk(ToolText::ValueTerminator);
    std::vector<std::string> times = TextsBetween(reply, ToolTextGbk(ToolText::TimeKey), terminator);
    std::vector<std::string> descriptions = TextsBetween(reply, ToolTextGbk(ToolText::DescriptionKey), terminator);
    std::vector<TraceEntry> entries;
    // Times and descriptions are paired by position; with 3 times and 2 descriptions only 2
    // entries are made and the unmatched time is dropped.
    const size_t count = std::min(times.size(), descriptions.size());
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back({std::move(times[i]), std::move(descriptions[i])});
    return entries;
}

} // namespace

// For a number that was never sent: failed with an empty outcome and with writesTrace cleared.
NumberAnswer UnsentAnswer() {
    NumberAnswer answer;
    answer.writesTrace = false;
    Fail(answer, {}, "单号无法原样读取，未查询");
    return answer;
}

std::string CompanyOfReply(const rt::ByteSet& body) {
    rt::Text recognition = DecodedReply(body);
    return TextBetween(recognition, ToolTextGbk(ToolText::CompanyKey), ToolTextGbk(ToolText::CompanyTerminator), 0,
                       false)
        .str();
}

NumberAnswer AnswerOfReplies(std::string company, const WebPageOutcome& recognitionOutcome,
                             const rt::ByteSet& traceBody, const WebPageOutcome& traceOutcome) {
    // A failed request ends the query, whatever a later reply says: after a failed
    // recognition the service's parameter error is that failure's doing.
    if (RequestFailed(recognitionOutcome))
        return FailedRequest(std::move(company), recognitionOutcome);
    if (RequestFailed(traceOutcome))
        return FailedRequest(std::move(company), traceOutcome);
    NumberAnswer answer;
    answer.company = std::move(company);
    rt::Text trace = DecodedReply(traceBody);
    rt::Text message = Field(trace, ToolText::MessageKey);
    answer.message = message.str();
    rt::Text description;
    // On success the trace cell joins the first time and description with the separator, while
    // entries keep every pair.
    if (message.view() == ToolTextGbk(ToolText::SuccessMessage)) {
        rt::Text time = Field(trace, ToolText::TimeKey);
        description = Field(trace, ToolText::DescriptionKey);
        answer.trace = time.str() + ToolTextGbk(ToolText::Separator) + description.str();
        answer.entries = TraceEntriesOf(trace);
    } else {
        answer.trace = message.str();
    }

    // Worked cases: no message at all, or the success message with no description, fail with
    // NoTraceFieldsReason; success with a description is classified from that description
    // converted to UTF-8; any other message is NoRecord and serves as both trace cell and reason.
    if (message.empty() || (message.view() == ToolTextGbk(ToolText::SuccessMessage) && description.empty()))
        Fail(answer, traceOutcome, NoTraceFieldsReason());
    else if (message.view() == ToolTextGbk(ToolText::SuccessMessage))
        answer.status = ToolStatusKeywords().classify(rt::GbkToUtf8(description.view()));
    else {
        answer.status = RowStatus::NoRecord;
        answer.reason = message.str();
    }
    return answer;
}

std::optional<NumberAnswer> QueryNumber(std::string_view serviceAddress, std::string_view numberGbk,
                                        const StopCheck& stopRequested, const CompanyKnown& companyKnown,
                                        const EndsAttempt& endsAttempt) {
    // An empty number answers EmptyNumber without any request and with no outcome set.
    if (numberGbk.empty()) {
        NumberAnswer empty;
        empty.status = RowStatus::EmptyNumber;
        return empty;
    }
    const std::string host = ToolTextGbk(ToolText::HttpScheme) + std::string(serviceAddress);
    const std::string escapedNumber = EscapeUrlValue(numberGbk);

    std::string recognitionUrl = host + ToolTextGbk(ToolText::RecognitionPath) + escapedNumber;
    rt::ByteSet recognitionBody = AccessWebPage(recognitionUrl, kMethodPost);
    const WebPageOutcome recognitionOutcome = LastWebPageOutcome();
    if (stopRequested())
        return std::nullopt;
    // endsAttempt is asked before RequestFailed, so an outcome the caller wants to retry is never
    // turned into a failed row.
    if (endsAttempt && endsAttempt(recognitionOutcome))
        return EndedForRetry(recognitionOutcome);
    if (RequestFailed(recognitionOutcome))
        return FailedRequest({}, recognitionOutcome);
    std::string company = CompanyOfReply(recognitionBody);
    // The company is reported before the trace request, so the caller has it while the second
    // request is in flight.
    companyKnown(company);

    std::string traceUrl = host + ToolTextGbk(ToolText::TracePath) + EscapeUrlValue(company) +
                           ToolTextGbk(ToolText::TraceNumberKey) + escapedNumber + ToolTextGbk(ToolText::TraceTail);
    // A stop answers nullopt instead of an answer; stopRequested is checked after each request and
    // before the trace one, so a stop during recognition sends no trace request.
    if (stopRequested())
        return std::nullopt;
    rt::ByteSet traceBody = AccessWebPage(traceUrl);
    const WebPageOutcome traceOutcome = LastWebPageOutcome();
    if (stopRequested())
        return std::nullopt;
    if (endsAttempt && endsAttempt(traceOutcome))
        return EndedForRetry(traceOutcome);
    if (RequestFailed(traceOutcome))
        return FailedRequest(std::move(company), traceOutcome);
    return AnswerOfReplies(std::move(company), recognitionOutcome, traceBody, traceOutcome);
}

} // namespace app
