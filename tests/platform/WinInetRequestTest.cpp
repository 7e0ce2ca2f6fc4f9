// What the wininet stand-in puts on the wire: request line, header block, body,
// proxy use and TLS, checked byte for byte against a raw peer.

#include "WinInetApi.h"
#include "support/RawHttpPeer.h"

#include <gtest/gtest.h>

#include <optional>

namespace wininet_test {
namespace {

using testing_support::RawHttpPeer;

// The header length of -1, which makes the call read headers up to their terminating NUL.
constexpr DWORD kNulTerminated = static_cast<DWORD>(-1);
// The User-Agent string that the tool cases send and expect to see on the wire.
constexpr const char* kToolAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Used verbatim, both as the request target and inside the Referer.
constexpr const char* kTracePath = "/query?type=sim1&postid=123&id=1&valicode=&temp=0.7630582647398114";

// The header block the tracking tool sends with every request (its Referer is the request URL).
std::string ToolHeaderBlock(const std::string& path) {
    // "{HOST}" is left for WithHost to fill with the peer's port at test time; there is no
    // trailing CRLF, because the expected requests add it.
    return "Accept: */*\r\nReferer: http://{HOST}" + path +
           "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";
}

// One exact-bytes case: what goes into HttpSendRequestA, the full request the peer must record,
// the reply it sends back and the body ReadAll must yield.
struct RequestBytesCase {
    const char* name;
    std::string verb;
    std::string path;
    std::string agent;
    std::string headers;
    // Passed as given, either kNulTerminated or a byte count that can cut the header text short.
    DWORD headersLength;
    std::optional<std::string> body; // nullopt: no body pointer at all
    // Holds "{HOST}" placeholders, which are filled in before the comparison.
    std::string expectedRequest;
    std::string reply;
    std::string expectedBody;
};

// Test names carry the case name; the parameter prints as that name too.
void PrintTo(const RequestBytesCase& c, std::ostream* out) { *out << c.name; }

// Built once at instantiation; the two tool header blocks are shared by the cases that use them.
std::vector<RequestBytesCase> RequestBytesCases() {
    const std::string toolTrace = ToolHeaderBlock(kTracePath);
    const std::string toolRecognition = ToolHeaderBlock("/autonumber/autoComNum?text=123");
    const std::string empty = RawHttpPeer::OkReply("");
    // HeaderLengthCountsBytes passes 6, so only "X-A: 1" of "X-A: 1\r\nX-B: 2" goes out;
    // HeadWaitsForNoBody reads an empty body although its reply claims 5 bytes; in the escaping
    // case the space, '#' and the bytes above 0x7F become %20, %23 and %E4%B8%AD.
    return {
        {"ToolTraceGet", "GET", kTracePath, kToolAgent, toolTrace, kNulTerminated, std::nullopt,
         std::string("GET ") + kTracePath + " HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: " + kToolAgent + "\r\n" +
             toolTrace + "\r\n\r\n",
         RawHttpPeer::OkReply("{\"message\":\"ok\"}"), "{\"message\":\"ok\"}"},
        {"ToolPostWithoutDataSendsLengthZero", "POST", "/autonumber/autoComNum?text=123", kToolAgent, toolRecognition,
         kNulTerminated, std::string(),
         "POST /autonumber/autoComNum?text=123 HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: " + std::string(kToolAgent) +
             "\r\n" + toolRecognition + "\r\nContent-Length: 0\r\n\r\n",
         empty, ""},
        {"PostBodyFollowsTheHead", "POST", "/form", "a", "X-A: 1", kNulTerminated, std::string("a=1&b=2"),
         "POST /form HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\nX-A: 1\r\nContent-Length: 7\r\n\r\na=1&b=2", empty,
         ""},
        {"HeadWaitsForNoBody", "HEAD", "/", "a", toolTrace, kNulTerminated, std::string(),
         "HEAD / HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\n" + toolTrace + "\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", ""},
        {"HeaderLengthCountsBytes", "GET", "/", "a", "X-A: 1\r\nX-B: 2", 6, std::nullopt,
         "GET / HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\nX-A: 1\r\n\r\n", empty, ""},
        {"BareLineFeedsSeparateLines", "GET", "/", "a", "X-A: 1\nX-B: 2\n", kNulTerminated, std::nullopt,
         "GET / HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\nX-A: 1\r\nX-B: 2\r\n\r\n", empty, ""},
        {"HeaderWithEmptyValueIsSent", "GET", "/", "a", "X-Empty:", kNulTerminated, std::nullopt,
         "GET / HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\nX-Empty:\r\n\r\n", empty, ""},
        {"UserAgentLineReplacesTheAgent", "GET", "/", "Foo/1.0", "User-Agent: Foo/1.0", kNulTerminated, std::nullopt,
         "GET / HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: Foo/1.0\r\n\r\n", empty, ""},
        {"UnsafeTargetBytesAreEscaped", "GET", "/a b#c?n=\xE4\xB8\xAD", "a", "", 0, std::nullopt,
         "GET /a%20b%23c?n=%E4%B8%AD HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\n\r\n", empty, ""},
        {"OtherVerbWithBody", "PUT", "/item", "a", "", 0, std::string("xyz"),
         "PUT /item HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: a\r\nContent-Length: 3\r\n\r\nxyz", empty, ""},
    };
}

class RequestBytes : public ::testing::TestWithParam<RequestBytesCase> {};

TEST_P(RequestBytes, AreSentAsExpected) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const auto& c = GetParam();
    RawHttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    // Only one reply is queued, and the case expects exactly one recorded request.
    peer.Enqueue({c.reply});

    RequestOptions options;
    options.port = peer.port();
    options.verb = c.verb;
    options.path = c.path;
    options.agent = c.agent;
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);

    // The header text also gets the real port, since the tool's Referer names the request URL.
    std::string headers = WithHost(c.headers, peer.port());
    std::string body = c.body.value_or("");
    // An empty optional passes a null body pointer, while an empty string passes a pointer with
    // length 0, which the POST case expects to become Content-Length: 0.
    EXPECT_TRUE(Api().HttpSendRequestA(handles.request, headers.c_str(), c.headersLength,
                                       c.body ? body.data() : nullptr, static_cast<DWORD>(body.size())));
    ReadResult read = ReadAll(handles.request);
    // The read that ended the loop must succeed, so the body ended on a clean zero-byte read.
    EXPECT_TRUE(read.lastReadOk);
    EXPECT_EQ(read.body, c.expectedBody);
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Compared byte for byte, including the header order and the final blank line.
    EXPECT_EQ(requests[0], WithHost(c.expectedRequest, peer.port()));
}

// Names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(WinInet, RequestBytes, ::testing::ValuesIn(RequestBytesCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Proxy ------------------------------------------------------------------------

struct ProxyCase {
    const char* name;
    DWORD accessType;
    std::string proxy; // "{PROXY}" stands for the proxy peer's address
    std::string bypass;
    // True when the proxy peer, not the origin, must receive the request.
    bool viaProxy;
};

// Test names carry the case name; the parameter prints as that name too.
void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class ProxyUse : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyUse, SendsAbsoluteUrlToProxyOrGoesDirect) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const auto& c = GetParam();
    // Two peers: one plays the proxy and one the origin, and only one of them may see traffic.
    RawHttpPeer proxy, origin;
    std::string proxyText = c.proxy;
    // Only the first "{PROXY}" is replaced, 7 being its length; each case has at most one.
    if (auto at = proxyText.find("{PROXY}"); at != std::string::npos)
        proxyText.replace(at, 7, "127.0.0.1:" + std::to_string(proxy.port()));

    RequestOptions options;
    options.port = origin.port();
    options.path = "/x?y=1";
    options.accessType = c.accessType;
    options.proxy = proxyText;
    options.proxyBypass = c.bypass;
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);
    EXPECT_TRUE(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0));
    EXPECT_TRUE(ReadAll(handles.request).lastReadOk);

    const auto& seenBy = c.viaProxy ? proxy : origin;
    const auto& idle = c.viaProxy ? origin : proxy;
    auto requests = seenBy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string target = c.viaProxy ? WithHost("http://{HOST}/x?y=1", origin.port()) : "/x?y=1";
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET " + target + " HTTP/1.1");
    // The other peer must have recorded nothing.
    EXPECT_TRUE(idle.Requests().empty());
}

// BypassedHost matches 127.0.0.* from the bypass list, OtherSchemeOnly names only an https proxy
// for this http request, and DirectAccessIgnoresProxy keeps the proxy string but opens with direct
// access; all three must go straight to the origin.
INSTANTIATE_TEST_SUITE_P(
    WinInet, ProxyUse,
    ::testing::Values(
        ProxyCase{"SchemeForm", INTERNET_OPEN_TYPE_PROXY, "http={PROXY}", "", true},
        ProxyCase{"PlainForm", INTERNET_OPEN_TYPE_PROXY, "{PROXY}", "", true},
        ProxyCase{"SchemeFormWithUrl", INTERNET_OPEN_TYPE_PROXY, "ftp=other:1 http=http://{PROXY}", "", true},
        ProxyCase{"OtherSchemeOnly", INTERNET_OPEN_TYPE_PROXY, "https={PROXY}", "", false},
        ProxyCase{"BypassedHost", INTERNET_OPEN_TYPE_PROXY, "http={PROXY}", "example.org;127.0.0.*", false},
        ProxyCase{"DirectAccessIgnoresProxy", INTERNET_OPEN_TYPE_DIRECT, "http={PROXY}", "", false}),
    [](const auto& test) { return std::string(test.param.name); });

// --- TLS and credentials -------------------------------------------------------------------

TEST(WinInetSecure, SecureFlagSpeaksTlsAndFailsAgainstPlainHttp) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    RequestOptions options;
    options.port = peer.port();
    // Replaces the default flags, so the secure flag sits beside reload only.
    options.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE;
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);
    // The plain peer cannot complete a TLS handshake, so the send fails with the security-channel
    // error.
    EXPECT_FALSE(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0));
    EXPECT_EQ(LastError(), ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
    auto requests = peer.Requests();
    // The peer still records the bytes it received, and the first of them is checked below.
    ASSERT_EQ(requests.size(), 1u);
    // 0x16 opens a TLS handshake record.
    EXPECT_EQ(requests[0].front(), '\x16');
}

TEST(WinInetCredentials, AreSentOnlyInAnswerToAChallenge) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    // The first reply is a Basic 401 challenge, and the second carries the body.
    peer.Enqueue({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n"});
    peer.Enqueue({RawHttpPeer::OkReply("in")});
    // Built by hand rather than with OpenRequest, because the user name and password go to
    // InternetConnectA, where OpenRequest passes empty strings.
    HINTERNET internet = Api().InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = Api().InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(peer.port()), "u",
                                                  "p", INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = Api().HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", "", nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    // One send covers both exchanges: after the challenge the request is repeated, and the caller
    // sees only the final reply.
    EXPECT_TRUE(Api().HttpSendRequestA(request, "", 0, nullptr, 0));
    EXPECT_EQ(ReadAll(request).body, "in");
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The first request carries no Authorization header, and the repeat must carry a Basic one.
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
    // Closing the session also closes the connection and request opened under it.
    Api().InternetCloseHandle(internet);
}

} // namespace
} // namespace wininet_test
