// What the wininet stand-in hands back: the raw header block, the body in reads of
// at most the requested size, redirects, and failures of the peer.

#include "WinInetApi.h"
#include "support/RawHttpPeer.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace wininet_test {
namespace {

using testing_support::RawHttpPeer;

// Sends a plain GET to the peer and leaves the request open for reading.
void SendGet(const RawHttpPeer& peer, RequestHandles& handles, DWORD flags = INTERNET_FLAG_RELOAD,
             bool expectSent = true) {
    // Opens the request on the peer's port with the given flags, then sends it with no extra
    // headers and no body. expectSent lets a caller check a send that is meant to fail, as when
    // the peer closes without replying.
    RequestOptions options;
    options.port = peer.port();
    options.flags = flags;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);
    EXPECT_EQ(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0) != 0, expectSent);
}

// A body whose every 1024-byte chunk differs, so order and completeness both show.
std::string PatternBody(size_t size) {
    // Each byte is 'a' plus (its 1024-byte block number plus its index) mod 26. Byte 1 is 'b'.
    // Byte 1024 is (1 + 1024) % 26 = 11, so 'l' rather than the 'k' a plain index cycle would
    // give, which means a chunk that is dropped, doubled or swapped changes the text.
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i / 1024 + i) % 26);
    return body;
}

// --- Raw header block ---------------------------------------------------------------------

struct RawHeadersCase {
    // replyHead is the header block the peer sends ahead of a four-byte body; expected is what the
    // raw-headers query must give back.
    const char* name;
    std::string replyHead;
    std::string expected;
};

// Test names carry the case name; the parameter prints as that name too.
void PrintTo(const RawHeadersCase& c, std::ostream* out) { *out << c.name; }

class RawHeaderBlock : public ::testing::TestWithParam<RawHeadersCase> {};

TEST_P(RawHeaderBlock, HasCrlfLinesAndAnEmptyLineAndIsNulTerminated) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    peer.Enqueue({GetParam().replyHead + "body"});
    RequestHandles handles;
    SendGet(peer, handles);

    // Filling with '#' first means a NUL found at buffer[length] must have been written by the
    // query.
    char buffer[512];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // length goes in as the buffer's capacity and comes back as the text's length, not counting
    // the NUL.
    DWORD length = sizeof buffer;
    ASSERT_TRUE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
    EXPECT_EQ(std::string(buffer, length), GetParam().expected);
    EXPECT_EQ(buffer[length], '\0');
    // Querying the headers must leave the body that follows intact.
    EXPECT_EQ(ReadAll(handles.request).body, "body");
}

// CRLF lines pass through unchanged. Bare LF lines come back with CRLF. A 100 Continue ahead of
// the real reply is dropped, and only the final 200 block is reported.
INSTANTIATE_TEST_SUITE_P(
    WinInet, RawHeaderBlock,
    ::testing::Values(RawHeadersCase{"CrlfLines", "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 4\r\n\r\n",
                                     "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 4\r\n\r\n"},
                      RawHeadersCase{"BareLineFeeds",
                                     "HTTP/1.1 201 Created\nSet-Cookie: a=1; Path=/\nContent-Length: 4\n\n",
                                     "HTTP/1.1 201 Created\r\nSet-Cookie: a=1; Path=/\r\nContent-Length: 4\r\n\r\n"},
                      RawHeadersCase{"InterimResponseIsNotTheFinalOne",
                                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n",
                                     "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WinInetQueryInfo, TooSmallBufferFailsWritingNothingAndGivesTheSize) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    RawHttpPeer peer;
    peer.Enqueue({head});
    RequestHandles handles;
    SendGet(peer, handles);

    std::string buffer(head.size(), '#'); // no room for the terminating NUL
    DWORD length = static_cast<DWORD>(buffer.size());
    // The buffer is exactly the text's size, one byte short of the NUL, so the query fails.
    EXPECT_FALSE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
    EXPECT_EQ(LastError(), ERROR_INSUFFICIENT_BUFFER);
    // The header block is 17 + 19 + 2 = 38 bytes, so the size needed, NUL included, comes back as
    // 39.
    EXPECT_EQ(length, head.size() + 1);
    // A failed query writes nothing into the buffer.
    EXPECT_EQ(buffer, std::string(head.size(), '#'));

    // A retry with the reported size succeeds. On success length excludes the NUL, so it drops
    // from 39 to 38 while the NUL fills the last byte.
    buffer.assign(length, '#');
    EXPECT_TRUE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
    EXPECT_EQ(length, head.size());
    EXPECT_EQ(buffer, head + '\0');
}

TEST(WinInetQueryInfo, SixThousandByteHeaderBlockDoesNotFitFiveThousand) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // 17 + 7 + 5960 + 2 + 19 + 2 = 6007 bytes, well past the 5000-byte buffer.
    const std::string head = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(5960, 'p') + "\r\nContent-Length: 2\r\n\r\n";
    ASSERT_GE(head.size(), 6000u);
    RawHttpPeer peer;
    peer.Enqueue({head + "ok"});
    RequestHandles handles;
    SendGet(peer, handles);

    std::string buffer(5000, ' ');
    DWORD length = 5000;
    EXPECT_FALSE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
    // The needed size is reported as 6008 even though the buffer was far short.
    EXPECT_EQ(length, head.size() + 1);
    EXPECT_EQ(buffer, std::string(5000, ' '));
    // After the failed query the whole block can still be fetched, and the two-byte body still
    // reads.
    EXPECT_EQ(RawHeaders(handles.request), head);
    EXPECT_EQ(ReadAll(handles.request).body, "ok");
}

TEST(WinInetQueryInfo, StatusCodeAsTextAndAsNumber) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    peer.Enqueue({"HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing"});
    RequestHandles handles;
    SendGet(peer, handles);

    // Eight chars hold "404" and its NUL with room to spare.
    char text[8] = {};
    DWORD length = sizeof text;
    EXPECT_TRUE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
    EXPECT_STREQ(text, "404");
    DWORD code = 0;
    // With HTTP_QUERY_FLAG_NUMBER the same query fills a DWORD, so length is set to its size.
    length = sizeof code;
    EXPECT_TRUE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &length,
                                     nullptr));
    EXPECT_EQ(code, 404u);
    // An error status still has its body read like any other.
    EXPECT_EQ(ReadAll(handles.request).body, "missing");
}

// --- Body ---------------------------------------------------------------------------------

TEST(WinInetRead, LargeBodyComesWholeInOrderInChunksOfAtMostTheRequestedSize) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // Several times what the module holds before it pauses the transfer for the reader.
    const std::string body = PatternBody(3 * 1024 * 1024 + 17);
    RawHttpPeer peer;
    peer.Enqueue({RawHttpPeer::OkReply(body)});
    RequestHandles handles;
    SendGet(peer, handles);

    ReadResult read = ReadAll(handles.request);
    EXPECT_TRUE(read.chunksWithinSize);
    EXPECT_TRUE(read.lastReadOk);
    // The comparison uses == inside EXPECT_TRUE so that a mismatch prints only the size, not
    // megabytes of text.
    EXPECT_TRUE(read.body == body) << "got " << read.body.size() << " bytes";
    // The end stays the end.
    char buffer[16];
    // count starts nonzero so the check shows the read really set it to 0 at the end of the body.
    DWORD count = 99;
    EXPECT_TRUE(Api().InternetReadFile(handles.request, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
}

// A big body read only in part leaves its transfer waiting for the reader; sending the
// request again, or closing it and opening another, still gives whole bodies.
TEST(WinInetRead, BigBodyReadInPartThenSentAgainOrClosedLeavesLaterRequestsWhole) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const std::string body = PatternBody(2 * 1024 * 1024 + 5);
    RawHttpPeer peer;
    // The same reply serves every send in this test, six in all.
    peer.SetFallback({RawHttpPeer::OkReply(body)});
    auto readSome = [](HINTERNET request) {
        char buffer[1024];
        DWORD count = 0;
        EXPECT_TRUE(Api().InternetReadFile(request, buffer, sizeof buffer, &count));
        // PatternBody depends only on the byte index, so the first 1024 bytes of any pattern body
        // equal PatternBody(1024).
        EXPECT_EQ(std::string(buffer, count), std::string(PatternBody(1024)));
    };
    {
        RequestHandles handles;
        SendGet(peer, handles);
        readSome(handles.request);
        // Resending with most of the 2 MiB still unread must start a fresh, whole reply rather
        // than continue the old one.
        ASSERT_TRUE(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0));
        ReadResult again = ReadAll(handles.request);
        EXPECT_TRUE(again.lastReadOk);
        EXPECT_TRUE(again.body == body) << "got " << again.body.size() << " bytes";
    }
    {
        RequestHandles handles;
        SendGet(peer, handles);
        readSome(handles.request);
    } // closed with most of the body unread
    // Each later request reads whole, so nothing left over from the abandoned transfer leaks into
    // a later reply.
    for (int i = 0; i < 3; ++i) {
        RequestHandles handles;
        SendGet(peer, handles);
        ReadResult read = ReadAll(handles.request);
        EXPECT_TRUE(read.body == body) << i << ": got " << read.body.size() << " bytes";
    }
}

// The connection of this process to the peer's port: the module's own socket.
int ClientSocketTo(int port) {
    // Walks this process's descriptors under /proc/self/fd and returns the first IPv4 socket whose
    // remote port is the peer's. Non-numeric names parse to 0 through atoi, and descriptors that
    // are not connected sockets fail getpeername.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            return fd;
    }
    // No connection to that port is open.
    return -1;
}

// Body bytes the module has taken off its socket: what TCP received, less what still waits there.
size_t TakenOffTheSocket(int fd) {
    // tcpi_bytes_received counts every payload byte TCP took in, headers included, and FIONREAD
    // counts what is still unread. For example, 1,200,000 received with 900,000 queued gives
    // 300,000 taken. If either call fails, the result is 0.
    tcp_info info{};
    socklen_t length = sizeof info;
    int waiting = 0;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || ::ioctl(fd, FIONREAD, &waiting) != 0)
        return 0;
    return static_cast<size_t>(info.tcpi_bytes_received) - static_cast<size_t>(waiting);
}

// While the reader holds off, the body waits on the connection, not in the module: with a
// megabyte ready on the socket, one read takes in at most the module's quarter megabyte.
TEST(WinInetRead, AReaderThatHoldsOffLeavesTheBodyOnTheConnection) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    constexpr int kReady = 1024 * 1024;
    constexpr size_t kMostHeld = 384 * 1024; // the module's limit and one transfer buffer, with room
    const std::string body = PatternBody(16 * 1024 * 1024);
    const std::string reply = RawHttpPeer::OkReply(body);
    // head is the length of the status line and headers, so socket counts can be turned into body
    // byte counts.
    const size_t head = reply.size() - body.size();
    RawHttpPeer peer;
    peer.Enqueue({reply});
    RequestHandles handles;
    SendGet(peer, handles);
    // The test only queries and resizes this socket and never reads from it, so the module's
    // stream is untouched.
    const int fd = ClientSocketTo(peer.port());
    ASSERT_GE(fd, 0);
    // Room on the socket for more than a megabyte, whatever the kernel's own sizing.
    int room = 4 * kReady;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    // The size actually granted is read back, since Linux may double the request or cap it at
    // net.core.rmem_max.
    socklen_t roomLength = sizeof room;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, &roomLength);
    // With a smaller buffer the socket cannot hold the waiting megabyte this test relies on, so
    // the test is skipped.
    if (room < 3 * kReady)
        GTEST_SKIP() << "the socket takes only " << room << " bytes (net.core.rmem_max)";

    std::string read;
    std::vector<char> buffer(64 * 1024);
    // Reads up to size bytes into the shared buffer, appends them to read, and returns the count.
    auto readSome = [&](size_t size) {
        DWORD count = 0;
        EXPECT_TRUE(Api().InternetReadFile(handles.request, buffer.data(), static_cast<DWORD>(size), &count));
        read.append(buffer.data(), count);
        return count;
    };
    // These are bytes the module has taken off the socket but not yet handed out: bytes taken,
    // less the headers, less the body already read.
    auto held = [&] { return TakenOffTheSocket(fd) - head - read.size(); };
    for (int round = 0; round < 3; ++round) {
        // Empty what the module holds, so that the next read makes it take more.
        while (held() > 0)
            ASSERT_GT(readSome(std::min(buffer.size(), held())), 0u) << "the module holds bytes it does not hand out";
        int waiting = 0;
        // Waits until the peer has pushed at least a megabyte into the socket's receive queue.
        auto megabyteWaits = [&] { return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= kReady; };
        ASSERT_TRUE(testing_support::WaitUntil(megabyteWaits)) << "only " << waiting << " bytes reached the socket";
        // A 1 KiB read lets the module refill; held() then shows how much of the waiting megabyte
        // it pulled in.
        readSome(1024);
        EXPECT_LE(held(), kMostHeld) << "round " << round;
    }
    // The rest, 16 MiB less what was read so far, is drained in 64 KiB reads and joined to the
    // earlier part.
    ReadResult rest = ReadAll(handles.request, 64 * 1024);
    EXPECT_TRUE(rest.lastReadOk);
    EXPECT_TRUE(read + rest.body == body) << "got " << read.size() + rest.body.size() << " bytes";
}

TEST(WinInetRead, ChunkedBodyAndEmptyBody) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    // Two chunks of 5 and 6 bytes, then the zero-length chunk that ends the body.
    peer.Enqueue({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"});
    peer.Enqueue({RawHttpPeer::OkReply("")});
    {
        RequestHandles handles;
        SendGet(peer, handles);
        // The small read size makes reads straddle the boundary between the 5-byte and 6-byte
        // chunks, and no chunk framing may show up in the text.
        EXPECT_EQ(ReadAll(handles.request, 3).body, "hello world");
    }
    RequestHandles handles;
    SendGet(peer, handles);
    char buffer[16];
    // The body is empty, so the first read succeeds with 0 bytes.
    DWORD count = 99;
    EXPECT_TRUE(Api().InternetReadFile(handles.request, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
}

// --- Redirects ---------------------------------------------------------------------------

struct RedirectCase {
    // finalStatusLine and body are what the request shows after the send. requests is how many
    // requests the peer must have seen: 2 when the 302 is followed, 1 when it is not.
    const char* name;
    DWORD flags;
    std::string finalStatusLine;
    std::string body;
    size_t requests;
};

// Test names carry the case name; the parameter prints as that name too.
void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.name; }

class Redirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(Redirect, IsFollowedUnlessForbidden) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const auto& c = GetParam();
    RawHttpPeer peer;
    peer.Enqueue({"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved"});
    peer.Enqueue({RawHttpPeer::OkReply("final")});
    RequestHandles handles;
    SendGet(peer, handles, c.flags);

    std::string headers = RawHeaders(handles.request);
    // Only the status line, up to the first CRLF, is compared.
    EXPECT_EQ(headers.substr(0, headers.find("\r\n")), c.finalStatusLine);
    EXPECT_EQ(ReadAll(handles.request).body, c.body);
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    // The followed request must ask for the path given in Location.
    if (c.requests == 2) {
        EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /next HTTP/1.1");
    }
}

// With INTERNET_FLAG_NO_AUTO_REDIRECT the 302 and its "moved" body are the result, and the second
// queued reply is never asked for.
INSTANTIATE_TEST_SUITE_P(
    WinInet, Redirect,
    ::testing::Values(RedirectCase{"Followed", INTERNET_FLAG_RELOAD, "HTTP/1.1 200 OK", "final", 2},
                      RedirectCase{"Forbidden", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT,
                                   "HTTP/1.1 302 Found", "moved", 1}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Failures -------------------------------------------------------------------------------

TEST(WinInetFailure, UnreachableHostFailsTheSendAndReadsNothing) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // A port that was free a moment ago and has no listener.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // address has port 0, so the kernel picks a free loopback port, which getsockname reads back
    // before the socket is closed.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);

    RequestOptions options;
    options.port = ntohs(address.sin_port);
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);
    EXPECT_FALSE(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0));
    EXPECT_EQ(LastError(), ERROR_INTERNET_CANNOT_CONNECT);
    char buffer[1024];
    DWORD count = 99;
    // After a failed send a read fails too, and count is still set to 0.
    EXPECT_FALSE(Api().InternetReadFile(handles.request, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    // The header query fails as well, leaving ERROR_INTERNET_INCORRECT_HANDLE_STATE as the last
    // error.
    EXPECT_EQ(RawHeaders(handles.request), "<failed>");
    EXPECT_EQ(LastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

TEST(WinInetFailure, ConnectionClosedMidReplyEndsTheBodyWithAnError) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    const std::string part = PatternBody(30000);
    RawHttpPeer peer;
    // Content-Length promises 100000 bytes, but only 30000 go out before the peer, told to close
    // by the true flag, drops the connection.
    peer.Enqueue({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + part, true});
    RequestHandles handles;
    SendGet(peer, handles);

    ReadResult read = ReadAll(handles.request);
    // The last read fails with a reset, yet every byte that did arrive has been handed out before
    // it.
    EXPECT_FALSE(read.lastReadOk);
    EXPECT_EQ(LastError(), ERROR_INTERNET_CONNECTION_RESET);
    EXPECT_TRUE(read.body == part) << "got " << read.body.size() << " bytes";
}

TEST(WinInetFailure, ConnectionClosedWithoutReplyFailsTheSend) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    // The peer closes without sending a single byte of reply.
    peer.Enqueue({"", true});
    RequestHandles handles;
    SendGet(peer, handles, INTERNET_FLAG_RELOAD, false);
    EXPECT_EQ(LastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
    // Nothing can be read after the failed send.
    EXPECT_EQ(ReadAll(handles.request).body, "");
}

} // namespace
} // namespace wininet_test
