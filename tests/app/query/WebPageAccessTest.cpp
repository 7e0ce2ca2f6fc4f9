// What web page access sends: the request line, the completed header block, the
// user agent, the body, cookies and the proxy, as recorded by a raw socket peer.

#include "app/query/WebPageAccess.h"
#include "app/query/ServiceAddress.h"
#include "tests/app/WebPeerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

using app_testing::SentRequest;
using WebPageRequest = app_testing::WebPeerFixture;

// Both the default block and the completion of the extra headers end with this line, so it is kept
// apart to build each expectation.
constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded";

// The header block the tool's own requests carry, as it goes on the wire.
std::string DefaultBlock(const std::string& url) {
    // There is no trailing CRLF: the block is searched for inside the sent head, and in completed
    // headers it may be followed by a Cookie line.
    return "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + kContentType;
}

// A POST carries an explicit Content-Length of 0 and a GET carries none. The path, escapes
// included, goes into the request line byte for byte. Sent(i) is read by case index, which relies
// on each case sending exactly one request.
TEST_F(WebPageRequest, ToolRequestsCarryExactlyTheDefaultHeaderBlock) {
    struct Case {
        int32_t method;
        const char* path;
        const char* requestLine;
        const char* contentLength; // nullptr: no Content-Length line
    };
    // The Referer carries the URL as given: case, escapes and query untouched.
    const Case cases[] = {
        {kMethodPost, "/autonumber/autoComNum?text=AbC%41", "POST /autonumber/autoComNum?text=AbC%41 HTTP/1.1",
         "Content-Length: 0"},
        {kMethodGet, "/Query?type=sim3&postid=1&id=1&valicode=&temp=0.7630582647398114",
         "GET /Query?type=sim3&postid=1&id=1&valicode=&temp=0.7630582647398114 HTTP/1.1", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string url = Url(c.path);
        peer_.Enqueue({testing_support::RawHttpPeer::OkReply("ok")});
        rt::ByteSet body = AccessWebPage(url, c.method).body;
        EXPECT_EQ(body.view(), "ok");

        SentRequest sent = Sent(i);
        EXPECT_EQ(sent.requestLine, c.requestLine);
        // The head is searched rather than compared, since it also holds lines the block lacks,
        // such as User-Agent and Content-Length.
        EXPECT_NE(sent.headBlock.find(DefaultBlock(url)), std::string::npos) << sent.headBlock;
        // Exactly one Accept line shows that the default is not added twice.
        EXPECT_EQ(sent.Lines("Accept").size(), 1u);
        EXPECT_EQ(sent.Lines("Cookie").size(), 0u);
        EXPECT_EQ(sent.Lines("User-Agent"), std::vector<std::string>{std::string("User-Agent: ") + kDefaultUserAgent});
        EXPECT_EQ(sent.Lines("Content-Length"),
                  c.contentLength ? std::vector<std::string>{c.contentLength} : std::vector<std::string>{});
        EXPECT_EQ(sent.body, "");
    }
}

// Any method value other than POST and HEAD, such as 7 or -1, falls back to GET. No reply is
// queued because only the sent request line is checked.
TEST_F(WebPageRequest, MethodChoosesTheVerb) {
    const std::pair<int32_t, const char*> cases[] = {
        {kMethodGet, "GET / HTTP/1.1"}, {kMethodPost, "POST / HTTP/1.1"}, {kMethodHead, "HEAD / HTTP/1.1"},
        {7, "GET / HTTP/1.1"},          {-1, "GET / HTTP/1.1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        AccessWebPage(Url("/"), cases[i].first);
        EXPECT_EQ(Sent(i).requestLine, cases[i].second) << cases[i].first;
    }
}

// When the byte set is passed, it wins over the text and is filled with the body that was used.
// After the call it holds the text for POST and HEAD. A GET sends no body and leaves it empty.
TEST_F(WebPageRequest, BodyComesFromTheBytesOrElseTheText) {
    const std::string bytes("a\0b", 3);
    struct Case {
        const char* what;
        int32_t method;
        const char* text;
        bool bytesGiven;
        std::string bytesBefore;
        std::string sentBody;
        std::string bytesAfter;
    };
    const Case cases[] = {
        {"text for POST", kMethodPost, "x=1&y=2", true, "", "x=1&y=2", "x=1&y=2"},
        {"bytes win over text", kMethodPost, "x=1", true, bytes, bytes, bytes},
        {"bytes omitted", kMethodPost, "k=v", false, "", "k=v", ""},
        {"GET sends no body", kMethodGet, "x=1", true, "", "", ""},
        {"HEAD takes the text like POST", kMethodHead, "h=1", true, "", "", "h=1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The set is copied for each case because the call writes back into it.
        rt::ByteSet data = rt::ByteSet::Copy(c.bytesBefore);
        AccessWebPage(Url("/form"), c.method, c.text, nullptr, nullptr, nullptr, nullptr, false,
                      c.bytesGiven ? &data : nullptr);
        SentRequest sent = Sent(i);
        if (c.method != kMethodHead) { // a HEAD request carries no body on the wire
            EXPECT_EQ(sent.body, c.sentBody) << c.what;
        }
        EXPECT_EQ(data.view(), c.bytesAfter) << c.what;
    }
}

// The given text is completed in place. Each default line whose key is absent, matched
// case-sensitively, is appended in the default order after a CRLF, or without one when the given
// text is empty. Lines already present stay as they were given.
TEST_F(WebPageRequest, ExtraHeadersAreCompletedInPlace) {
    struct Case {
        const char* what;
        std::string given;
        std::string completedBeforeDefaults; // what precedes the default lines it lacked
        std::string defaults;                // the lines appended, each with its "\r\n"
    };
    const std::string url = Url("/h");
    // The Referer is the request URL itself, so the expected tail is built from the same url.
    const std::string referer = "\r\nReferer: " + url;
    const std::string tail = referer + "\r\nAccept-Language: zh-cn\r\n" + kContentType;
    const Case cases[] = {
        {"one extra line", "X-A: 1", "X-A: 1", "\r\nAccept: */*" + tail},
        {"key search is case-sensitive", "accept: text/html", "accept: text/html", "\r\nAccept: */*" + tail},
        {"present keys are kept", "Accept: text/html\r\nContent-Type: text/plain",
         "Accept: text/html\r\nContent-Type: text/plain", referer + "\r\nAccept-Language: zh-cn"},
        {"given empty", "", "", DefaultBlock(url)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        rt::Text headers = rt::Text::Copy(c.given);
        AccessWebPage(url, kMethodGet, {}, nullptr, nullptr, &headers);
        // The completed text must also appear as one unbroken piece in the sent head.
        std::string expected = c.completedBeforeDefaults + c.defaults;
        EXPECT_EQ(headers.str(), expected) << c.what;
        EXPECT_NE(Sent(i).headBlock.find(expected), std::string::npos) << c.what << "\n" << Sent(i).headBlock;
    }
}

// Without any User-Agent line the default agent applies. With one spelled exactly, only its own
// trimmed value is taken, even among other lines.
TEST_F(WebPageRequest, UserAgentRule) {
    struct Case {
        const char* extra;
        const char* agent;
    };
    const Case cases[] = {
        {"", kDefaultUserAgent},
        {"X-A: 1", kDefaultUserAgent},
        {"User-Agent: Foo/1.0", "Foo/1.0"},
        {"X-A: 1\r\nUser-Agent:  Foo/1.0 \r\nX-B: 2", "Foo/1.0"},
        // Found without case, but cut out by the exact key: the value after the block's first colon.
        {"user-agent: X", "X"},
        {"X-A: 1\r\nuser-agent: X", "1\r\nuser-agent: X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestUserAgent(rt::Text::Copy(c.extra)).str(), c.agent) << c.extra;
}

// Whatever spelling the caller used, the line goes out once and unchanged, with no default agent
// line beside it.
TEST_F(WebPageRequest, UserAgentLineIsSentAsGiven) {
    const std::pair<const char*, const char*> cases[] = {
        {"User-Agent: Foo/1.0", "User-Agent: Foo/1.0"},
        {"user-agent: X", "user-agent: X"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        rt::Text headers = rt::Text::Copy(cases[i].first);
        AccessWebPage(Url("/ua"), kMethodGet, {}, nullptr, nullptr, &headers);
        EXPECT_EQ(Sent(i).Lines("User-Agent"), std::vector<std::string>{cases[i].second});
    }
}

// A leading "Cookie:" key in the submitted text is not repeated. The Cookie line is appended to
// the completed headers after the default block.
TEST_F(WebPageRequest, SubmittedCookiesGoInOneCookieLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"a=1", "\r\nCookie: a=1"},
        {"Cookie: a=1", "\r\nCookie: a=1"}, // the key is not doubled
        {"a=1; b=2", "\r\nCookie: a=1; b=2"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        rt::Text cookies = rt::Text::Copy(cases[i].first);
        // An empty header text still receives the completed block, the cookie line included.
        rt::Text headers;
        AccessWebPage(Url("/c"), kMethodGet, {}, &cookies, nullptr, &headers);
        // Dropping the leading CRLF gives the line as it stands on the wire.
        std::string line = std::string(cases[i].second).substr(2);
        EXPECT_EQ(headers.str(), DefaultBlock(Url("/c")) + cases[i].second);
        EXPECT_EQ(Sent(i).Lines("Cookie"), std::vector<std::string>{line});
    }
}

TEST_F(WebPageRequest, ProxyCarriesPlainAndSecureRequests) {
    // The proxy address is the peer itself, so the peer records what a proxy would be sent.
    std::string proxy = std::string(app_testing::kPeerAddress) + ":" + std::to_string(peer_.port());
    // Plain HTTP goes to the proxy in absolute form.
    peer_.Enqueue({testing_support::RawHttpPeer::OkReply("via proxy")});
    // A plain URL goes to the proxy whole, as an absolute URL in the request line.
    rt::ByteSet body = AccessWebPage("http://tracking.test/q?x=1", kMethodGet, {}, nullptr, nullptr, nullptr, nullptr,
                                     false, nullptr, proxy)
                           .body;
    EXPECT_EQ(body.view(), "via proxy");
    EXPECT_EQ(Sent(0).requestLine, "GET http://tracking.test/q?x=1 HTTP/1.1");

    // A secure URL asks the proxy for a tunnel; the peer cannot speak TLS, so nothing comes back.
    peer_.Enqueue({"HTTP/1.1 200 Connection established\r\n\r\n"});
    body = AccessWebPage("https://tracking.test/q", kMethodGet, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                         proxy)
               .body;
    EXPECT_TRUE(body.empty());
    // Checking with rfind at position 0 tests only that the request line begins with the CONNECT
    // to port 443.
    EXPECT_EQ(Sent(1).requestLine.rfind("CONNECT tracking.test:443 HTTP/1.1", 0), 0u) << Sent(1).requestLine;
}

// With the redirect forbidden, the 302 body comes back and only one request reaches the peer. By
// default, the Location is followed with a second request.
TEST_F(WebPageRequest, ForbidRedirectReturnsTheRedirectItself) {
    std::string redirect = "HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 5\r\n\r\nmoved";
    peer_.Enqueue({redirect});
    EXPECT_EQ(AccessWebPage(Url("/from"), kMethodGet, {}, nullptr, nullptr, nullptr, nullptr, true).body.view(),
              "moved");
    EXPECT_EQ(peer_.Requests().size(), 1u);

    peer_.Enqueue({redirect});
    peer_.Enqueue({testing_support::RawHttpPeer::OkReply("arrived")});
    EXPECT_EQ(AccessWebPage(Url("/from")).body.view(), "arrived");
    // Request 0 was the unfollowed redirect and request 1 the redirect answered again, so request
    // 2 is the followed one.
    EXPECT_EQ(Sent(2).requestLine, "GET /target HTTP/1.1");
}

TEST_F(WebPageRequest, ABracketedIpv6ServiceAddressIsReachedAtItsPort) {
    // A second peer listens on the IPv6 loopback; a port of 0 means it could not listen, so the
    // test is skipped.
    testing_support::RawHttpPeer v6("::1");
    if (v6.port() == 0)
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    const std::string address = "[::1]:" + std::to_string(v6.port());
    // The bracketed address with its port must parse as a service address before it is used in the
    // URL.
    ASSERT_TRUE(ParseServiceAddress(address));
    v6.Enqueue({testing_support::RawHttpPeer::OkReply("ok")});
    EXPECT_EQ(AccessWebPage("http://" + address + "/query?postid=1", kMethodGet).body.view(), "ok");
    std::vector<std::string> requests = v6.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request line carries only the path and query, not the bracketed host.
    EXPECT_EQ(SentRequest::Parse(requests[0]).requestLine, "GET /query?postid=1 HTTP/1.1");
}

// Each case fails before any request is sent: an unusable proxy, a host with a space, a port above
// 65535, or a line break in the URL. Every output keeps its prior value, and no bytes are written
// into data.
TEST_F(WebPageRequest, FailedOpenOrConnectTouchesNoVariable) {
    struct Case {
        const char* what;
        std::string url;
        const char* proxy;
    };
    const Case cases[] = {
        {"internet handle refused (unusable proxy)", Url("/"), ";"},
        {"connection refused (bad host name)", "http://bad host/x", ""},
        {"port past 16 bits", "http://127.0.0.1:" + std::to_string(65536 + peer_.port()) + "/", ""},
        {"line break in the URL", Url("/x\r\nX-Injected: 1"), ""},
        {"bare line feed in the URL", Url("/x\nX-Injected: 1"), ""},
    };
    for (const auto& c : cases) {
        // Every output starts with a known value so that any write would show.
        rt::Text cookies = rt::Text::Copy("a=1"), returned = rt::Text::Copy("r"), headers = rt::Text::Copy("X-A: 1"),
                 raw = rt::Text::Copy("h");
        rt::ByteSet data;
        rt::ByteSet body =
            AccessWebPage(c.url, kMethodPost, "d=1", &cookies, &returned, &headers, &raw, false, &data, c.proxy).body;
        EXPECT_TRUE(body.empty()) << c.what;
        EXPECT_EQ(cookies.str(), "a=1") << c.what;
        EXPECT_EQ(returned.str(), "r") << c.what;
        EXPECT_EQ(headers.str(), "X-A: 1") << c.what;
        EXPECT_EQ(raw.str(), "h") << c.what;
        EXPECT_TRUE(data.empty()) << c.what;
    }
    EXPECT_TRUE(peer_.Requests().empty());
}

} // namespace
} // namespace app
