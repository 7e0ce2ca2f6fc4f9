// What web page access records about each exchange: the failure kind, the final status
// and Retry-After, for whole replies and for hostile ones from a raw socket peer.

#include "app/query/WebPageOutcome.h"
#include "app/query/RequestWatch.h"
#include "app/query/WebPageAccess.h"
#include "tests/app/WebPeerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace app {
namespace {

using namespace std::chrono_literals;
using testing_support::RawHttpPeer;

// The request deadline is short here, so silent and trickling peers fail the request quickly.
class WebPageOutcomeTest : public app_testing::WebPeerFixture {
protected:
    // The short deadline is set after the fixture's own setup and removed before its teardown, so
    // it does not reach other tests.
    void SetUp() override {
        WebPeerFixture::SetUp();
        ::setenv("PARCELQ_REQUEST_DEADLINE_MS", "1500", 1);
    }
    void TearDown() override {
        ::unsetenv("PARCELQ_REQUEST_DEADLINE_MS");
        WebPeerFixture::TearDown();
    }
};

// The names are indexed by the enum's underlying value, so this list must follow the enumerators'
// order; comparing names gives readable failure messages.
const char* Name(WebPageFailure failure) {
    static constexpr const char* kNames[] = {"None", "Connect", "Timeout", "TooLarge", "Cut", "Stopped", "Other"};
    return kNames[static_cast<int>(failure)];
}

// The status is recorded even when the body fails, so a Cut or Timeout after the headers still
// reports 200, while a reply with no status line reports 0.
TEST_F(WebPageOutcomeTest, EachReplyRecordsItsFailureStatusAndRetryAfter) {
    const std::string head = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* what;
        RawHttpPeer::Reply reply;
        WebPageFailure failure;
        int32_t status;
        int32_t retryAfter;
        bool bodyEmpty;
    };
    // The cap is exact: a body of kReplyCap bytes is whole, one byte more is TooLarge with the
    // body dropped. The trickled case would need about 100 × 100 ms = 10 s, well past the 1.5 s
    // deadline.
    const Case cases[] = {
        {"whole reply", {RawHttpPeer::OkReply("ok")}, WebPageFailure::None, 200, -1, false},
        {"error status with Retry-After",
         {"HTTP/1.1 503 Busy\r\nRetry-After: 7\r\nContent-Length: 4\r\n\r\nbusy"},
         WebPageFailure::None,
         503,
         7,
         false},
        {"fewer bytes than Content-Length",
         {head + "Content-Length: 100\r\n\r\nshort", true},
         WebPageFailure::Cut,
         200,
         -1,
         false},
        {"chunked body cut off",
         {head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true},
         WebPageFailure::Cut,
         200,
         -1,
         false},
        {"reset mid-body",
         {head + "Content-Length: 100\r\n\r\nabc", false, false, true},
         WebPageFailure::Cut,
         200,
         -1,
         false},
        {"body past the cap",
         {head + "Content-Length: " + std::to_string(kReplyCap + 1) + "\r\n\r\n", false, false, false,
          static_cast<size_t>(kReplyCap + 1)},
         WebPageFailure::TooLarge,
         200,
         -1,
         true},
        {"body of exactly the cap",
         {head + "Content-Length: " + std::to_string(kReplyCap) + "\r\n\r\n", false, false, false,
          static_cast<size_t>(kReplyCap)},
         WebPageFailure::None,
         200,
         -1,
         false},
        {"silent after the headers",
         {head + "Content-Length: 10\r\n\r\n", false, true},
         WebPageFailure::Timeout,
         200,
         -1,
         true},
        {"body trickled a byte at a time",
         {head + "Content-Length: 100\r\n\r\n", false, false, false, 100, 100ms},
         WebPageFailure::Timeout,
         200,
         -1,
         false},
        {"no reply at all", {"", false, true}, WebPageFailure::Timeout, 0, -1, true},
        {"closed before replying", {"", true}, WebPageFailure::Other, 0, -1, true},
    };
    for (const auto& c : cases) {
        peer_.Enqueue(c.reply);
        auto start = std::chrono::steady_clock::now();
        const auto [body, outcome] = AccessWebPage(Url("/o"));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_STREQ(Name(outcome.failure), Name(c.failure)) << c.what << ": " << outcome.detail;
        EXPECT_EQ(outcome.httpStatus, c.status) << c.what;
        EXPECT_EQ(outcome.retryAfterSeconds, c.retryAfter) << c.what;
        EXPECT_EQ(body.empty(), c.bodyEmpty) << c.what;
        // A detail text is present exactly when a failure is recorded.
        EXPECT_EQ(outcome.failure == WebPageFailure::None, outcome.detail.empty()) << c.what;
        EXPECT_LT(took, 10s) << c.what; // the deadline, not the peer, ended it
    }
}

TEST_F(WebPageOutcomeTest, RefusedConnectionIsAConnectFailure) {
    // Nothing listens on ClosedPort, so the connect is refused, and the detail must contain
    // "12029".
    const WebPageOutcome refused = AccessWebPage("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x").outcome;
    EXPECT_STREQ(Name(refused.failure), "Connect");
    EXPECT_EQ(refused.httpStatus, 0);
    EXPECT_NE(refused.detail.find("12029"), std::string::npos) << refused.detail;

    // A later whole exchange answers no failure.
    peer_.Enqueue({RawHttpPeer::OkReply("ok")});
    // The failure belongs to one exchange: the earlier Connect failure does not carry over.
    EXPECT_STREQ(Name(AccessWebPage(Url("/again")).outcome.failure), "None");
}

// The peer holds the reply open, and the deadline is raised to 20 s, so only Cancel, run once the
// peer has seen the request, can end the exchange early.
TEST_F(WebPageOutcomeTest, StoppingTheWatchRecordsAStop) {
    peer_.Enqueue({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, true});
    ::setenv("PARCELQ_REQUEST_DEADLINE_MS", "20000", 1);
    RequestWatch watch;
    std::thread stopper([&] {
        // Cancel runs only if the request arrived; otherwise the thread ends and the deadline
        // decides.
        if (peer_.WaitForRequests(1))
            watch.Cancel();
    });
    WebPageOutcome outcome;
    {
        // AccessWebPage sees the watch only while this scope is open.
        ScopedRequestWatch scoped(&watch);
        outcome = AccessWebPage(Url("/held")).outcome;
    }
    stopper.join();
    EXPECT_STREQ(Name(outcome.failure), "Stopped");
}

TEST(WebPageOutcomeHeaders, StatusAndRetryAfterAreReadFromTheHeaderBlock) {
    const std::time_t now = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
    struct Case {
        const char* block;
        int32_t status;
        int32_t retryAfter;
    };
    // The value 30 is 08:50:07 minus 08:49:37. A past date gives 0, a negative or non-numeric
    // value gives -1, and a value beyond int32 is clamped to INT32_MAX. The key matches in any
    // case but not inside a longer name such as X-Retry-After. A malformed or missing status line
    // gives status 0.
    const Case cases[] = {
        {"HTTP/1.1 429 Too Many\r\nretry-after:  120 \r\n\r\n", 429, 120},
        {"HTTP/1.1 503 X\r\nRetry-After: Sun, 06 Nov 1994 08:50:07 GMT\r\n\r\n", 503, 30},
        {"HTTP/1.1 503 X\r\nRetry-After: Sun, 06 Nov 1994 08:00:00 GMT\r\n\r\n", 503, 0},
        {"HTTP/1.1 503 X\r\nRetry-After: soon\r\n\r\n", 503, -1},
        {"HTTP/1.1 503 X\r\nRetry-After: -5\r\n\r\n", 503, -1},
        {"HTTP/1.1 503 X\r\nRetry-After: 99999999999999\r\n\r\n", 503, INT32_MAX},
        {"HTTP/1.0 200 OK\r\nX-Retry-After: 5\r\n\r\n", 200, -1},
        {"", 0, -1},
        {"garbage\r\n\r\n", 0, -1},
        {"HTTP/1.1 2x0 Odd\r\n\r\n", 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusOfHeaders(c.block), c.status) << c.block;
        EXPECT_EQ(RetryAfterOfHeaders(c.block, now), c.retryAfter) << c.block;
    }
}

} // namespace
} // namespace app
