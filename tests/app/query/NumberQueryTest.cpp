/*
 * Checks how one tracking-number query turns its two replies into a row's company, trace cell,
 * status, reason and outcome. The first reply is the company recognition and the second is the
 * trace. AnswerOfReplies is fed canned outcomes and bodies, while QueryNumber runs against an
 * address with no listener and against a TrackingSim process that refuses chosen requests and logs
 * each one. The cell and reason come back as GBK, so every comparison converts them to UTF-8
 * first. Failure reasons must open with Chinese words and keep digits only in a closing bracketed
 * code.
 */
#include "app/query/NumberQuery.h"
#include "app/query/QueryFailure.h"
#include "app/query/ServicePushback.h"

#include "support/TrackingSim.h"
#include "tests/app/ProgramFixture.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace app {
namespace {

// A reply holding only a message and no trace entries. As a trace body it gives NoRecord, but
// after a failed recognition it must be ignored.
constexpr const char* kUnknownCompany = R"({"message":"查不到这个单号所属的快递公司","number":"A1"})";

// Builds a successful reply with one entry. Its expected cell is ftime, two spaces, then context,
// e.g. "2026-12-01 08:05:00  快件已揽收". The context goes in unescaped, so cases can pass raw invalid
// bytes through it.
std::string TraceReply(const char* context) {
    return std::string(R"({"message":"ok","number":"A1","entries":[{"ftime":"2026-12-01 08:05:00","context":")") +
           context + R"("}]})";
}

// An outcome that failed with the given kind. The detail shows up in the reason, either alone
// (Connect) or after a prefix (Cut).
WebPageOutcome Failure(WebPageFailure failure, std::string detail = {}) {
    WebPageOutcome outcome;
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return outcome;
}

// An outcome that completed with this HTTP status; Status(200) is the success case.
WebPageOutcome Status(int32_t httpStatus) {
    WebPageOutcome outcome;
    outcome.httpStatus = httpStatus;
    return outcome;
}

// The reply readers call the runtime's text commands.
class NumberQuery : public app_testing::ProgramFixture {};

// The HTTP-error rows show that the status is judged before the body: a 500 with valid trace
// fields still fails with an empty cell. "ok without entries" shows that an empty entry list still
// builds the "  " separator cell while the row fails.
TEST_F(NumberQuery, TheRepliesAndOutcomesMakeTheRowsCellsStatusAndReason) {
    struct Case {
        const char* name;
        WebPageOutcome recognition;
        std::string traceBody;
        WebPageOutcome trace;
        std::string traceCell;
        RowStatus status;
        std::string reason;
    };
    // For Connect failures this detail becomes the whole reason, with no prefix.
    const std::string failed = "无法与服务器建立连接 (12029)";
    const Case cases[] = {
        {"trace", Status(200), TraceReply("快件已揽收"), Status(200), "2026-12-01 08:05:00  快件已揽收",
         RowStatus::PickedUp, ""},
        {"escaped reply", Status(200),
         "%7B%22message%22%3A%22ok%22,%22ftime%22:%22T%22,%22context%22:%22%E5%B7%B2%E7%AD%BE%E6%94%B6%22", Status(200),
         "T  已签收", RowStatus::Signed, ""},
        // Characters GBK cannot hold, and bytes that are no UTF-8, become "?" and nothing else.
        {"a character GBK lacks", Status(200), TraceReply("快件\xF0\x9F\x98\x80已签收"), Status(200),
         "2026-12-01 08:05:00  快件?已签收", RowStatus::Signed, ""},
        {"broken bytes before a marker", Status(200),
         "{\"message\":\"ok\",\"ftime\":\"T\xE5\xB7\",\"context\":\"\xFF已签收\"}", Status(200), "T?  ?已签收",
         RowStatus::Signed, ""},
        {"service message", Status(200), kUnknownCompany, Status(200), "查不到这个单号所属的快递公司",
         RowStatus::NoRecord, "查不到这个单号所属的快递公司"},
        {"\"OK\" is a message, not success", Status(200), R"({"message":"OK","data":[]})", Status(200), "OK",
         RowStatus::NoRecord, "OK"},
        {"connection refused", Status(200), "", Failure(WebPageFailure::Connect, failed), "", RowStatus::Failed,
         failed},
        {"timeout", Status(200), "", Failure(WebPageFailure::Timeout), "", RowStatus::Failed, "服务响应超时"},
        {"too large", Status(200), "", Failure(WebPageFailure::TooLarge), "", RowStatus::Failed, "回复过大"},
        {"cut short", Status(200), R"({"message":"o)", Failure(WebPageFailure::Cut, "与服务器的连接被重置 (12031)"), "",
         RowStatus::Failed, "回复不完整：与服务器的连接被重置 (12031)"},
        {"HTTP error with a body", Status(200), "<html>busy</html>", Status(503), "", RowStatus::Failed,
         "服务暂时不可用 (HTTP 503)"},
        {"HTTP error with the trace fields", Status(200), TraceReply("快件已揽收"), Status(500), "", RowStatus::Failed,
         "服务内部出错 (HTTP 500)"},
        {"no fields", Status(200), "{}", Status(200), "", RowStatus::Failed, "回复中没有查询结果"},
        {"ok without entries", Status(200), R"({"message":"ok","data":[]})", Status(200), "  ", RowStatus::Failed,
         "回复中没有查询结果"},
        // The unknown-company message that follows a failed recognition is that failure's doing.
        {"recognition failed", Failure(WebPageFailure::Connect, failed), kUnknownCompany, Status(200), "",
         RowStatus::Failed, failed},
        {"recognition HTTP error", Status(404), kUnknownCompany, Status(200), "", RowStatus::Failed,
         "服务上没有查询地址 (HTTP 404)"},
    };
    for (const Case& c : cases) {
        // The company name passed in is echoed back unchanged, whatever the outcomes.
        NumberAnswer answer = AnswerOfReplies("sim1", c.recognition, rt::ByteSet::Copy(c.traceBody), c.trace);
        EXPECT_EQ(answer.company, "sim1") << c.name;
        EXPECT_EQ(rt::GbkToUtf8(answer.trace), c.traceCell) << c.name;
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(rt::GbkToUtf8(answer.reason), c.reason) << c.name;
        // A failed request leaves the trace cell as it was; a failed row carries the outcome
        // of the request it failed on.
        EXPECT_EQ(answer.writesTrace, !RequestFailed(c.recognition) && !RequestFailed(c.trace)) << c.name;
        // Non-failed rows must carry an empty default outcome. For failed rows a recognition
        // failure takes precedence over the trace outcome.
        WebPageOutcome expected;
        if (c.status == RowStatus::Failed)
            expected = RequestFailed(c.recognition) ? c.recognition : c.trace;
        EXPECT_EQ(answer.outcome.failure, expected.failure) << c.name;
        EXPECT_EQ(answer.outcome.httpStatus, expected.httpStatus) << c.name;
    }
}

// Entries keep the reply's order and the cell uses the first one. The third entry's "time" is "x"
// yet "2026-11-30 09:05:00" is expected, so the time is read from ftime.
TEST_F(NumberQuery, TheAnswerKeepsEveryTraceEntryNewestFirst) {
    const std::string reply =
        R"({"message":"ok","data":[{"time":"2026-12-01 08:05:00","ftime":"2026-12-01 08:05:00","context":"快件已到达)"
        R"(【西湖营业部】，派件员正在派件"},{"time":"2026-11-30 21:05:00","ftime":"2026-11-30 21:05:00","context":")"
        R"(快件离开【杭州转运中心】"},{"time":"x","ftime":"2026-11-30 09:05:00","context":"快件已揽收"}]})";
    NumberAnswer answer = AnswerOfReplies("sim1", Status(200), rt::ByteSet::Copy(reply), Status(200));
    EXPECT_EQ(answer.status, RowStatus::Delivering);
    EXPECT_EQ(answer.message, "ok");
    std::vector<std::string> entries;
    for (const TraceEntry& entry : answer.entries)
        entries.push_back(rt::GbkToUtf8(entry.time) + "|" + rt::GbkToUtf8(entry.description));
    EXPECT_EQ(entries, (std::vector<std::string>{"2026-12-01 08:05:00|快件已到达【西湖营业部】，派件员正在派件",
                                                 "2026-11-30 21:05:00|快件离开【杭州转运中心】",
                                                 "2026-11-30 09:05:00|快件已揽收"}));
    // The cell shows the newest of them.
    EXPECT_EQ(rt::GbkToUtf8(answer.trace), "2026-12-01 08:05:00  快件已到达【西湖营业部】，派件员正在派件");

    // A message-only reply yields no entries but keeps the message text.
    NumberAnswer message = AnswerOfReplies("sim1", Status(200), rt::ByteSet::Copy(kUnknownCompany), Status(200));
    EXPECT_TRUE(message.entries.empty());
    EXPECT_EQ(rt::GbkToUtf8(message.message), "查不到这个单号所属的快递公司");
}

// The company is the first candidate's comCode; an empty candidate list or an empty body gives "".
TEST_F(NumberQuery, TheCompanyComesFromTheRecognitionReply) {
    EXPECT_EQ(CompanyOfReply(rt::ByteSet::Copy(R"({"number":"A1","candidates":[{"comCode":"sim3","id":""}]})")),
              "sim3");
    EXPECT_EQ(CompanyOfReply(rt::ByteSet::Copy(R"({"number":"N1","candidates":[]})")), "");
    EXPECT_EQ(CompanyOfReply({}), "");
}

// An empty number is answered before any request, so the status is EmptyNumber, the cell stays
// empty and the company callback never fires.
TEST_F(NumberQuery, AnEmptyNumberIsNotSent) {
    bool companyWritten = false;
    // An address nothing listens on: a request would fail, not answer 空单号.
    auto answer = QueryNumber(
        "127.0.0.1:9", "", [] { return false; }, [&](const std::string&) { companyWritten = true; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, RowStatus::EmptyNumber);
    EXPECT_EQ(answer->trace, "");
    EXPECT_FALSE(companyWritten);
}

// A reason starts with plain Chinese and may end with the code in brackets: a bare code
// ("(12029)", "HTTP 500") means nothing to a user.
TEST(QueryFailureReasons, StartInPlainWordsAndKeepCodesInBracketsAtTheEnd) {
    auto plainFirst = [](const std::string& reason) {
        // The first character is a Chinese one (U+4E00 to U+9FFF: E4 B8 80 to E9 BF BF).
        auto c = static_cast<unsigned char>(reason.empty() ? 0 : reason[0]);
        return c >= 0xE4 && c <= 0xE9;
    };
    // Drops the last " (...)" group only when the reason ends with ')', then requires no ASCII
    // digit in what is left. For example, "服务内部出错 (HTTP 500)" leaves "服务内部出错", while a code in the
    // middle fails.
    auto codesOnlyAtTheEnd = [](const std::string& reason) {
        size_t open = reason.rfind(" (");
        std::string words = reason;
        if (open != std::string::npos && reason.back() == ')')
            words = reason.substr(0, open);
        return std::none_of(words.begin(), words.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::vector<std::string> reasons;
    // Every code the platform's internet functions set has its own words, not the ones of
    // a code nobody knows.
    const std::string unknownWords = ErrorDetail(99999).substr(0, ErrorDetail(99999).find(" ("));
    for (uint32_t code : {12002u, 12004u, 12005u, 12007u, 12017u, 12018u, 12019u, 12029u, 12031u, 12045u, 12150u,
                          12152u, 12156u, 12157u, 122u, 87u, 50u, 8u, 6u}) {
        std::string detail = ErrorDetail(code);
        EXPECT_EQ(detail.find(unknownWords + " ("), std::string::npos) << code << " has no words of its own";
        EXPECT_TRUE(detail.ends_with(" (" + std::to_string(code) + ")")) << detail;
        // Each detail is also wrapped by FailureReason for three failure kinds, so every prefix is
        // checked with every detail.
        for (WebPageFailure failure : {WebPageFailure::Connect, WebPageFailure::Cut, WebPageFailure::Other})
            reasons.push_back(FailureReason(Failure(failure, detail)));
    }
    reasons.push_back(ErrorDetail(99999));
    for (WebPageFailure failure : {WebPageFailure::Connect, WebPageFailure::Timeout, WebPageFailure::TooLarge,
                                   WebPageFailure::Cut, WebPageFailure::Stopped, WebPageFailure::Other})
        reasons.push_back(FailureReason(Failure(failure)));
    for (int32_t status : {301, 302, 400, 401, 403, 404, 408, 418, 429, 500, 502, 503, 504, 599})
        reasons.push_back(FailureReason(Status(status)));
    reasons.push_back(NoTraceFieldsReason());
    for (const std::string& reason : reasons) {
        EXPECT_TRUE(plainFirst(reason)) << reason;
        EXPECT_TRUE(codesOnlyAtTheEnd(reason)) << reason;
    }
    // Pins one exact wording, so the shape checks above cannot pass on text that is merely well
    // formed.
    EXPECT_EQ(FailureReason(Status(500)), "服务内部出错 (HTTP 500)");
}

// An attempt the caller will repeat ends at the request the service turned away, and
// nothing of that reply is handed out; on the final attempt the row fails there.
TEST_F(NumberQuery, AnAttemptToBeRepeatedEndsAtTheTurnedAwayRequest) {
    struct Case {
        const char* name;
        const char* failEvery; // the stand-in's Nth requests get 503
        bool repeat;           // the caller passes the pushback check
        int requests;
        std::vector<std::string> companies; // handed to companyKnown
        bool endedForRetry;
        RowStatus status;
    };
    const Case cases[] = {
        {"recognition turned away", "1", true, 1, {}, true, RowStatus::NotQueried},
        {"trace turned away", "2", true, 2, {"sim0"}, true, RowStatus::NotQueried},
        {"final attempt, recognition turned away", "1", false, 1, {}, false, RowStatus::Failed},
        {"final attempt, trace turned away", "2", false, 2, {"sim0"}, false, RowStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = ::testing::TempDir() + "number-query-requests.log";
        testing_support::TrackingSim sim({"--fail-every", c.failEvery, "--log", log});
        ASSERT_TRUE(sim.running()) << sim.error();
        std::vector<std::string> companies;
        // Left empty, endsAttempt makes this the final attempt. Set, it ends the attempt on any
        // outcome PushbackOf recognises.
        EndsAttempt endsAttempt;
        if (c.repeat)
            endsAttempt = [](const WebPageOutcome& outcome) { return PushbackOf(outcome).has_value(); };
        // "123": company sim0.
        auto answer = QueryNumber(
            sim.address(), "123", [] { return false; },
            [&](const std::string& company) { companies.push_back(company); }, endsAttempt);
        ASSERT_TRUE(answer);
        std::ifstream in(log);
        int requests = 0;
        for (std::string line; std::getline(in, line);)
            ++requests;
        // One request means recognition was refused; two means the trace was. The company reaches
        // the callback only after recognition succeeded.
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(companies, c.companies);
        EXPECT_EQ(answer->endedForRetry, c.endedForRetry);
        EXPECT_EQ(answer->status, c.status);
        // The 503 is kept in the outcome whether the attempt ends for a retry or the row fails.
        // The reason is filled only when the row fails.
        EXPECT_EQ(answer->outcome.httpStatus, 503);
        EXPECT_EQ(rt::GbkToUtf8(answer->reason), c.status == RowStatus::Failed ? "服务暂时不可用 (HTTP 503)" : "");
    }
}

} // namespace
} // namespace app
