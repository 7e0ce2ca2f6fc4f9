// Connections kept alive across handles, the process-wide cookie store, and a close
// from another thread ending a request in flight.

#include "WinInetApi.h"
#include "support/RawHttpPeer.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace wininet_test {
namespace {

using testing_support::RawHttpPeer;
using Clock = std::chrono::steady_clock;

// One complete exchange through fresh internet, connection and request handles.
std::string Exchange(const std::string& host, int port, const std::string& verb, DWORD flags,
                     const std::string& headers = "") {
    RequestOptions options;
    options.host = host;
    options.port = port;
    options.verb = verb;
    options.flags = flags;
    RequestHandles handles;
    OpenRequest(options, handles);
    if (!handles.request ||
        !Api().HttpSendRequestA(handles.request, headers.c_str(), static_cast<DWORD>(-1), nullptr, 0))
        return "<failed>";
    return ReadAll(handles.request).body;
}

// The value of the Cookie header of a recorded request, or "<none>".
std::string CookieHeader(const std::string& request) {
    size_t at = request.find("\r\nCookie: ");
    if (at == std::string::npos)
        return "<none>";
    at += 10;
    return request.substr(at, request.find("\r\n", at) - at);
}

TEST(WinInetConnection, IsReusedAcrossHandlesUntilTheServerClosesIt) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    peer.SetFallback({RawHttpPeer::OkReply("r")});
    for (const char* verb : {"POST", "GET", "POST", "GET"})
        EXPECT_EQ(Exchange("127.0.0.1", peer.port(), verb, INTERNET_FLAG_RELOAD), "r");
    EXPECT_EQ(peer.ConnectionCount(), 1u);

    peer.Enqueue({RawHttpPeer::OkReply("last", "Connection: close\r\n"), true});
    EXPECT_EQ(Exchange("127.0.0.1", peer.port(), "GET", INTERNET_FLAG_RELOAD), "last");
    EXPECT_EQ(Exchange("127.0.0.1", peer.port(), "GET", INTERNET_FLAG_RELOAD), "r");
    EXPECT_EQ(peer.ConnectionCount(), 2u);
    EXPECT_EQ(peer.Requests().size(), 6u);
}

// The client ports (one per connection) of the requests a stand-in started with "--log" served.
std::set<int> LoggedClientPorts(const std::string& log) {
    std::ifstream in(log);
    std::set<int> ports;
    long long at = 0;
    int status = 0, port = 0;
    while (in >> at >> status >> port)
        ports.insert(port);
    return ports;
}

TEST(WinInetConnection, RequestsInFlightAtOnceEachKeepTheirConnection) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // Six workers whose requests overlap (each reply takes 20 ms), as a batch runs them: more
    // than libcurl keeps for one easy handle by default, and no more than the stand-in's
    // listen queue takes at once.
    constexpr int kWorkers = 6;
    constexpr int kRequestsEach = 5;
    const std::string log = "/tmp/parcelq-wininet-" + std::to_string(::getpid()) + "-connections.log";
    {
        testing_support::TrackingSim sim({"--delay-ms", "20", "--log", log});
        ASSERT_TRUE(sim.running()) << sim.error();
        std::vector<std::future<int>> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.push_back(std::async(std::launch::async, [&sim, w] {
                int answered = 0;
                for (int i = 0; i < kRequestsEach; ++i) {
                    RequestOptions options;
                    options.port = sim.port();
                    options.path = "/query?type=sim1&postid=P" + std::to_string(w * kRequestsEach + i);
                    // The stand-in sets a cookie, which would go out with other tests' requests.
                    options.flags |= INTERNET_FLAG_NO_COOKIES;
                    RequestHandles handles;
                    OpenRequest(options, handles);
                    answered += handles.request && Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0) &&
                                ReadAll(handles.request).body.find("\"message\":\"ok\"") != std::string::npos;
                }
                return answered;
            }));
        for (auto& worker : workers)
            EXPECT_EQ(worker.get(), kRequestsEach);
    }
    // A connection is only opened when every kept one is in use: never more than the workers.
    const std::set<int> ports = LoggedClientPorts(log);
    std::remove(log.c_str());
    EXPECT_GE(ports.size(), 1u);
    EXPECT_LE(ports.size(), static_cast<size_t>(kWorkers));
}

TEST(WinInetConnection, AFailedNameLookupLeavesItsHandleFitForTheNextRequest) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // A name under .invalid, which no resolver answers (RFC 6761). A failed lookup leaves
    // libcurl's receive buffer on the handle; the pooled transfer serves the next request.
    RequestOptions options;
    options.host = "parcelq-test.invalid";
    options.port = 80;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        RequestHandles handles;
        OpenRequest(options, handles);
        ASSERT_NE(handles.request, nullptr);
        EXPECT_FALSE(Api().HttpSendRequestA(handles.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(LastError(), ERROR_INTERNET_NAME_NOT_RESOLVED) << "attempt " << attempt;
    }
}

TEST(WinInetCookies, AreStoredAndSentUnlessTheRequestForbidsCookies) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // An address of its own, so no other test's cookies for 127.0.0.1 take part.
    RawHttpPeer peer("127.0.0.2");
    ASSERT_GT(peer.port(), 0);
    peer.Enqueue({RawHttpPeer::OkReply("", "Set-Cookie: kept=1; Path=/\r\n")});
    peer.Enqueue({RawHttpPeer::OkReply("")});
    peer.Enqueue({RawHttpPeer::OkReply("", "Set-Cookie: ignored=2; Path=/\r\n")});
    peer.Enqueue({RawHttpPeer::OkReply("")});
    const DWORD noCookies = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES;
    Exchange("127.0.0.2", peer.port(), "GET", INTERNET_FLAG_RELOAD);
    Exchange("127.0.0.2", peer.port(), "GET", INTERNET_FLAG_RELOAD);
    Exchange("127.0.0.2", peer.port(), "GET", noCookies, "Cookie: own=3");
    Exchange("127.0.0.2", peer.port(), "GET", INTERNET_FLAG_RELOAD);

    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(CookieHeader(requests[0]), "<none>");
    EXPECT_EQ(CookieHeader(requests[1]), "kept=1");
    EXPECT_EQ(CookieHeader(requests[2]), "own=3");
    EXPECT_EQ(requests[2].find("kept=1"), std::string::npos);
    EXPECT_EQ(CookieHeader(requests[3]), "kept=1");
}

// Whether this process has an established TCP connection to the loopback port.
bool ConnectedTo(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (remote == wanted && state == "01")
            return true;
    }
    return false;
}

struct SendOutcome {
    bool sent = true;
    DWORD error = 0;
    Clock::time_point end;
};

std::future<SendOutcome> SendInBackground(HINTERNET request) {
    return std::async(std::launch::async, [request] {
        SendOutcome outcome;
        outcome.sent = Api().HttpSendRequestA(request, "", 0, nullptr, 0) != 0;
        outcome.error = LastError();
        outcome.end = Clock::now();
        return outcome;
    });
}

TEST(WinInetAbort, CloseFromAnotherThreadEndsASendWaitingForItsReply) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    RawHttpPeer peer;
    peer.Enqueue({"", false, true}); // the reply never comes
    RequestOptions options;
    options.port = peer.port();
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);

    auto outcome = SendInBackground(handles.request);
    ASSERT_TRUE(peer.WaitForRequests(1));
    EXPECT_TRUE(Api().InternetCloseHandle(handles.request));
    handles.request = nullptr;
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    SendOutcome result = outcome.get();
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.error, ERROR_INTERNET_OPERATION_CANCELLED);
}

TEST(WinInetAbort, CloseFromAnotherThreadEndsADelayedServiceRequestEarly) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    RequestOptions options;
    options.host = "localhost";
    options.port = sim.port();
    options.verb = "POST";
    options.path = "/autonumber/autoComNum?text=D100";
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_NE(handles.request, nullptr);

    auto start = Clock::now();
    auto outcome = SendInBackground(handles.request);
    // The request is in flight once its connection is up; the reply is two seconds away.
    while (!ConnectedTo(sim.port()) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::yield();
    EXPECT_TRUE(Api().InternetCloseHandle(handles.request));
    handles.request = nullptr;
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    SendOutcome result = outcome.get();
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.error, ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_LT(result.end - start, std::chrono::milliseconds(1500));
}

} // namespace
} // namespace wininet_test
