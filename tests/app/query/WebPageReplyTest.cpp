// What web page access hands back: the body, the raw response headers and the cookies,
// for ordinary replies, odd ones and failures, from a raw socket peer.

#include "app/query/WebPageAccess.h"
#include "tests/app/WebPeerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace app {
namespace {

using testing_support::RawHttpPeer;
using WebPageReply = app_testing::WebPeerFixture;

// When no header block is copied out, the headers text comes back as the whole header buffer
// filled with spaces, even if it was passed empty.
const std::string kUntouchedHeaders(kResponseHeaderBufferSize, ' ');

// Bytes that show any loss, repetition or reordering of a chunk; zero bytes included.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

TEST_F(WebPageReply, BodyIsReturnedWholeAndInOrder) {
    // Sizes just under, at and over 1024, and one of 200 KiB plus 7, must each come back byte for
    // byte; a chunked reply must be decoded as well.
    for (size_t size : {size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{200 * 1024 + 7}}) {
        std::string expected = Pattern(size);
        peer_.Enqueue({RawHttpPeer::OkReply(expected)});
        rt::ByteSet body = AccessWebPage(Url("/body")).body;
        ASSERT_EQ(body.size(), static_cast<int32_t>(size));
        EXPECT_TRUE(body.view() == expected) << "size " << size;
    }
    peer_.Enqueue({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"});
    EXPECT_EQ(AccessWebPage(Url("/chunked")).body.view(), "hello world");
}

// An empty body is a byte set without storage (get() is null), while the raw headers still come
// back in full.
TEST_F(WebPageReply, EmptyBodyIsTheEmptyByteSet) {
    peer_.Enqueue({RawHttpPeer::OkReply("")});
    rt::Text headers;
    rt::ByteSet body = AccessWebPage(Url("/empty"), kMethodGet, {}, nullptr, nullptr, nullptr, &headers).body;
    EXPECT_EQ(body.get(), nullptr);
    EXPECT_EQ(headers.str(), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
}

// A 404 is no reason to drop the body: its bytes come back as they do for a 200.
TEST_F(WebPageReply, ErrorStatusBodyIsReturnedLikeAnyOther) {
    peer_.Enqueue({"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"});
    EXPECT_EQ(AccessWebPage(Url("/missing")).body.view(), "not found");
}

// Set-Cookie names of any case are written back in the raw headers as "Set-Cookie". The returned
// cookies keep only each name=value, joined by "; ". The stale value is replaced even when nothing
// is returned.
TEST_F(WebPageReply, SetCookieLinesGiveTheReturnedCookies) {
    struct Case {
        const char* what;
        std::string headerLines;
        std::string normalised; // the lines as they stand in the returned headers
        std::string cookies;
    };
    const Case cases[] = {
        {"name spelt in capitals", "SET-COOKIE: sid=9; HttpOnly\r\n", "Set-Cookie: sid=9; HttpOnly\r\n", "sid=9"},
        {"attributes dropped, lines joined", "Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n",
         "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n", "a=1; b=2"},
        {"no Set-Cookie lines", "X-A: 1\r\n", "X-A: 1\r\n", ""},
    };
    // Its own loopback address, so the cookies the stack keeps do not reach the other tests' peer.
    RawHttpPeer cookiePeer("127.0.0.2");
    std::string url = "http://127.0.0.2:" + std::to_string(cookiePeer.port()) + "/set";
    for (const auto& c : cases) {
        cookiePeer.Enqueue({RawHttpPeer::OkReply("b", c.headerLines)});
        rt::Text headers, cookies = rt::Text::Copy("stale");
        AccessWebPage(url, kMethodGet, {}, nullptr, &cookies, nullptr, &headers);
        // The raw headers end with the empty line that closes the block.
        EXPECT_EQ(headers.str(), "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n" + c.normalised + "\r\n") << c.what;
        EXPECT_EQ(cookies.str(), c.cookies) << c.what;
    }
}

// The submitted cookies are merged with the returned ones. A returned name replaces a submitted
// one, the value "deleted" removes it, and new names are appended. The merged text goes to both
// outputs: each pair ends in ";" when anything came back, while otherwise the submitted text only
// loses its spaces.
TEST_F(WebPageReply, SubmittedCookiesAreMergedWithTheReturnedOnes) {
    struct Case {
        const char* what;
        std::string submitted;
        std::string headerLines;
        std::string merged;
    };
    const Case cases[] = {
        {"given empty", "", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n", "a=1;b=2;"},
        {"replaced, deleted and added", "a=1; b=2",
         "Set-Cookie: b=3; Path=/\r\nSet-Cookie: c=deleted\r\nSet-Cookie: d=4\r\n", "a=1;b=3;d=4;"},
        {"nothing returned", "k = x", "", "k=x"},
    };
    for (const auto& c : cases) {
        peer_.Enqueue({RawHttpPeer::OkReply("b", c.headerLines)});
        rt::Text submitted = rt::Text::Copy(c.submitted), returned;
        AccessWebPage(Url("/merge"), kMethodGet, {}, &submitted, &returned);
        EXPECT_EQ(returned.str(), c.merged) << c.what;
        EXPECT_EQ(submitted.str(), c.merged) << c.what;
    }
}

// The stack stores returned cookies and sends them on later requests only when the cookie pointer
// is null. An empty submitted text sends no Cookie line, and a non-empty one is sent instead of
// the stored cookies.
TEST_F(WebPageReply, StackKeepsCookiesOnlyWhenNoneAreSubmitted) {
    RawHttpPeer cookiePeer("127.0.0.3");
    std::string url = "http://127.0.0.3:" + std::to_string(cookiePeer.port()) + "/keep";
    // Every request gets the same reply, so each call sets kept=1 again.
    cookiePeer.SetFallback({RawHttpPeer::OkReply("b", "Set-Cookie: kept=1; Path=/\r\n")});
    auto sentCookies = [&](size_t index) {
        auto requests = cookiePeer.Requests();
        // A missing request yields a marker line, so the comparison fails plainly instead of
        // reading past the list.
        return index < requests.size() ? app_testing::SentRequest::Parse(requests[index]).Lines("Cookie")
                                       : std::vector<std::string>{"missing request"};
    };

    AccessWebPage(url); // the stack stores kept=1
    AccessWebPage(url);
    EXPECT_EQ(sentCookies(1), std::vector<std::string>{"Cookie: kept=1"});

    rt::Text none;
    AccessWebPage(url, kMethodGet, {}, &none);
    EXPECT_EQ(sentCookies(2), std::vector<std::string>{});

    rt::Text own = rt::Text::Copy("own=2");
    AccessWebPage(url, kMethodGet, {}, &own);
    EXPECT_EQ(sentCookies(3), std::vector<std::string>{"Cookie: own=2"});
}

// A refused connection leaves the body empty and the headers untouched. The returned cookies are
// cleared, or set to the submitted ones with spaces removed, so "a = 1" becomes "a=1".
TEST_F(WebPageReply, UnreachableHostGivesAnEmptyResult) {
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    struct Case {
        bool submit;
        const char* cookiesAfter;
    };
    for (const auto& c : {Case{false, ""}, Case{true, "a=1"}}) {
        rt::Text submitted = rt::Text::Copy("a = 1"), returned = rt::Text::Copy("stale"), headers;
        rt::ByteSet body =
            AccessWebPage(url, kMethodPost, {}, c.submit ? &submitted : nullptr, &returned, nullptr, &headers).body;
        EXPECT_TRUE(body.empty());
        EXPECT_EQ(headers.str(), kUntouchedHeaders);
        EXPECT_EQ(returned.str(), c.cookiesAfter) << c.submit;
    }
}

// The body keeps the 3000 bytes that came before the close, though 10000 were announced, and the
// headers are still returned.
TEST_F(WebPageReply, ConnectionClosedMidReplyKeepsWhatArrived) {
    std::string part = Pattern(3000);
    peer_.Enqueue({"HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + part, true});
    rt::Text headers;
    rt::ByteSet body = AccessWebPage(Url("/cut"), kMethodGet, {}, nullptr, nullptr, nullptr, &headers).body;
    EXPECT_TRUE(body.view() == part) << body.size();
    EXPECT_EQ(headers.str(), "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");

    peer_.Enqueue({"", true}); // closed before any reply
    headers = rt::Text();
    body = AccessWebPage(Url("/none"), kMethodGet, {}, nullptr, nullptr, nullptr, &headers).body;
    EXPECT_TRUE(body.empty());
    // With no reply at all, nothing is copied into the headers.
    EXPECT_EQ(headers.str(), kUntouchedHeaders);
}

// A block of 4999 bytes fits the buffer with its terminator and 5000 does not. Past that, neither
// the headers nor the cookies are filled, yet the body still arrives.
TEST_F(WebPageReply, HeaderBlockMustFitTheBufferWithItsTerminator) {
    // The block: status line, Content-Length, the padding line, the Set-Cookie line and the empty line.
    auto reply = [](size_t blockSize) {
        std::string fixed = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nSet-Cookie: a=1\r\nX-Pad: \r\n\r\n";
        // The fixed part counts every byte of the block except the padding, so the padding brings
        // the block to exactly blockSize bytes.
        std::string pad(blockSize - fixed.size(), 'p');
        return "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nSet-Cookie: a=1\r\nX-Pad: " + pad + "\r\n\r\nbody";
    };
    struct Case {
        size_t blockSize;
        bool fits;
    };
    for (const auto& c : {Case{4999, true}, Case{5000, false}, Case{6000, false}}) {
        std::string bytes = reply(c.blockSize);
        peer_.Enqueue({bytes});
        rt::Text headers, cookies;
        // An empty submitted text keeps the stack's stored cookies out, so the returned cookies
        // come only from this reply.
        rt::Text none;
        rt::ByteSet body = AccessWebPage(Url("/pad"), kMethodGet, {}, &none, &cookies, nullptr, &headers).body;
        EXPECT_EQ(body.view(), "body") << c.blockSize;
        if (c.fits) {
            EXPECT_EQ(headers.str(), bytes.substr(0, c.blockSize)) << c.blockSize;
            // The cookies are in the merged form with a trailing ";", because a cookie text,
            // though empty, was submitted.
            EXPECT_EQ(cookies.str(), "a=1;") << c.blockSize;
        } else {
            EXPECT_EQ(headers.str(), kUntouchedHeaders) << c.blockSize;
            EXPECT_EQ(cookies.str(), "") << c.blockSize;
        }
    }
}

} // namespace
} // namespace app
