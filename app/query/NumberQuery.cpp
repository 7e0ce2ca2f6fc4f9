#include "NumberQuery.h"

#include "CodePageText.h"
#include "QueryFailure.h"
#include "TextBetween.h"
#include "UrlDecode.h"
#include "UrlEscape.h"
#include "WebPageAccess.h"
#include "app/declared/ToolTexts.h"
#include "app/rows/StatusKeywords.h"

#include "runtime/Gbk.h"

#include <algorithm>

namespace app {
namespace {

// The reply as the service sent it (UTF-8), URL-decoded, up to its first NUL as a
// conversion would read it.
std::string DecodedReply(const rt::ByteSet& body) {
    rt::Text text = rt::call::ToText(rt::Triplet::ByteSet(body.get()));
    rt::Text decoded = UrlDecode(text, false);
    return std::string(decoded.c_str());
}

// A marker of the reply with its quote token as the double quote it stands for. What is
// left of the markers is ASCII, the same bytes in GBK and UTF-8.
std::string Marker(ToolText id) {
    const std::string_view text = ToolTextGbk(id);
    const std::string_view token = kQuoteToken;
    std::string marker;
    size_t from = 0;
    for (size_t at = text.find(token); at != std::string_view::npos; at = text.find(token, from)) {
        marker.append(text.substr(from, at - from)).push_back('"');
        from = at + token.size();
    }
    return marker.append(text.substr(from));
}

// The field between two markers of the reply, in GBK. An ASCII byte in UTF-8 is always a
// character of its own, so a plain byte search finds the markers where a search of the
// whole reply converted to GBK would, and only the field itself needs converting.
rt::Text Field(std::string_view replyUtf8, ToolText left, ToolText right) {
    const std::string leftMarker = Marker(left);
    size_t from = replyUtf8.find(leftMarker);
    if (from == std::string_view::npos)
        return {};
    from += leftMarker.size();
    size_t to = replyUtf8.find(Marker(right), from);
    if (to == std::string_view::npos)
        return {};
    return Utf8TextToGbk(std::string(replyUtf8.substr(from, to - from)));
}

rt::Text Field(std::string_view replyUtf8, ToolText key) { return Field(replyUtf8, key, ToolText::ValueTerminator); }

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

// Every field between the two markers, in order, in GBK: each search starts after the
// previous field's right marker, as the double-byte search of the converted reply did.
std::vector<std::string> Fields(std::string_view replyUtf8, ToolText left, ToolText right) {
    const std::string leftMarker = Marker(left);
    const std::string rightMarker = Marker(right);
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t from = replyUtf8.find(leftMarker, start);
        if (from == std::string_view::npos)
            break;
        from += leftMarker.size();
        size_t to = replyUtf8.find(rightMarker, from);
        if (to == std::string_view::npos)
            break;
        fields.push_back(Utf8TextToGbk(std::string(replyUtf8.substr(from, to - from))).str());
        start = to + rightMarker.size();
    }
    return fields;
}

// The reply's entries as it lists them, newest first: the n-th time with the n-th
// description, so that the first entry is the one the trace cell shows.
std::vector<TraceEntry> TraceEntriesOf(std::string_view replyUtf8) {
    std::vector<std::string> times = Fields(replyUtf8, ToolText::TimeKey, ToolText::ValueTerminator);
    std::vector<std::string> descriptions = Fields(replyUtf8, ToolText::DescriptionKey, ToolText::ValueTerminator);
    std::vector<TraceEntry> entries;
    const size_t count = std::min(times.size(), descriptions.size());
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back({std::move(times[i]), std::move(descriptions[i])});
    return entries;
}

} // namespace

NumberAnswer UnsentAnswer() {
    NumberAnswer answer;
    answer.writesTrace = false;
    Fail(answer, {}, "单号无法原样读取，未查询");
    return answer;
}

std::string CompanyOfReply(const rt::ByteSet& body) {
    return Field(DecodedReply(body), ToolText::CompanyKey, ToolText::CompanyTerminator).str();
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
    const std::string trace = DecodedReply(traceBody);
    rt::Text message = Field(trace, ToolText::MessageKey);
    answer.message = message.str();
    rt::Text description;
    if (message.view() == ToolTextGbk(ToolText::SuccessMessage)) {
        rt::Text time = Field(trace, ToolText::TimeKey);
        description = Field(trace, ToolText::DescriptionKey);
        answer.trace = time.str() + ToolTextGbk(ToolText::Separator) + description.str();
        answer.entries = TraceEntriesOf(trace);
    } else {
        answer.trace = message.str();
    }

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

namespace {

// Whether a request got through to the service: anything but a failure to connect (and a
// stop, which says nothing either way).
bool Reached(const WebPageOutcome& outcome) {
    return outcome.failure != WebPageFailure::Connect && outcome.failure != WebPageFailure::Stopped;
}

std::optional<NumberAnswer> AskService(std::string_view serviceAddress, std::string_view numberGbk,
                                       const StopCheck& stopRequested, const CompanyKnown& companyKnown,
                                       const EndsAttempt& endsAttempt, bool& reached) {
    const std::string host = ToolTextGbk(ToolText::HttpScheme) + std::string(serviceAddress);
    const std::string escapedNumber = EscapeUrlValue(numberGbk);

    std::string recognitionUrl = host + ToolTextGbk(ToolText::RecognitionPath) + escapedNumber;
    const auto [recognitionBody, recognitionOutcome] = AccessWebPage(recognitionUrl, kMethodPost);
    reached = reached || Reached(recognitionOutcome);
    if (stopRequested())
        return std::nullopt;
    if (endsAttempt && endsAttempt(recognitionOutcome))
        return EndedForRetry(recognitionOutcome);
    if (RequestFailed(recognitionOutcome))
        return FailedRequest({}, recognitionOutcome);
    std::string company = CompanyOfReply(recognitionBody);
    companyKnown(company);

    std::string traceUrl = host + ToolTextGbk(ToolText::TracePath) + EscapeUrlValue(company) +
                           ToolTextGbk(ToolText::TraceNumberKey) + escapedNumber + ToolTextGbk(ToolText::TraceTail);
    if (stopRequested())
        return std::nullopt;
    const auto [traceBody, traceOutcome] = AccessWebPage(traceUrl);
    reached = reached || Reached(traceOutcome);
    if (stopRequested())
        return std::nullopt;
    if (endsAttempt && endsAttempt(traceOutcome))
        return EndedForRetry(traceOutcome);
    if (RequestFailed(traceOutcome))
        return FailedRequest(std::move(company), traceOutcome);
    return AnswerOfReplies(std::move(company), recognitionOutcome, traceBody, traceOutcome);
}

} // namespace

std::optional<NumberAnswer> QueryNumber(std::string_view serviceAddress, std::string_view numberGbk,
                                        const StopCheck& stopRequested, const CompanyKnown& companyKnown,
                                        const EndsAttempt& endsAttempt) {
    bool reached = false;
    std::optional<NumberAnswer> answer =
        AskService(serviceAddress, numberGbk, stopRequested, companyKnown, endsAttempt, reached);
    if (!answer)
        return answer;
    answer->reachedService = reached;
    if (numberGbk.empty() && !answer->endedForRetry) {
        answer->status = RowStatus::EmptyNumber;
        answer->reason.clear();
    }
    return answer;
}

} // namespace app
