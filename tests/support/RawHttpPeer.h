#pragma once

// A scripted HTTP peer on a raw socket: it records the bytes of every request it
// receives and answers each with the next scripted reply, byte for byte, so tests can
// check exactly what a client sends and feed it replies no real server would give.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class RawHttpPeer {
public:
    struct Reply {
        std::string bytes;  // written as they are
        bool close = false; // close the connection after writing them
        bool hold = false;  // after writing them, keep the connection open and silent until the peer ends
        bool reset = false; // after writing them, end the connection with a reset instead of a close
        // After `bytes`, this many filler bytes, written as fast as the client takes them or,
        // with an interval, one per interval (a trickle); the connection then closes.
        size_t filler = 0;
        std::chrono::milliseconds fillerInterval{0};
    };

    // Listens on a free port of the given loopback address (IPv4, or IPv6 such as "::1").
    explicit RawHttpPeer(std::string address = "127.0.0.1");
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    int port() const { return port_; }
    const std::string& address() const { return address_; }

    // Replies are used in order, one per request; once they run out every request gets the fallback.
    void Enqueue(Reply reply);
    // Every request whose bytes hold `needle` gets this reply, before the queue is looked at
    // (routes are tried in the order they were added).
    void Route(std::string needle, Reply reply);
    void SetFallback(Reply reply);

    // The bytes of each request received so far (head and body). A connection whose
    // first bytes are not an HTTP request is recorded as one request and closed.
    std::vector<std::string> Requests() const;
    size_t ConnectionCount() const;
    // Waits until `count` requests have been received; false at the deadline.
    bool WaitForRequests(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

    // "HTTP/1.1 200 OK" with Content-Length, the extra header lines (each ending in CRLF) and the body.
    static std::string OkReply(std::string_view body, std::string_view extraHeaders = "");

private:
    void AcceptLoop();
    void Serve(int fd);
    // One request from the connection, using and refilling `pending`; false at the end of the connection.
    bool ReadRequest(int fd, std::string& pending, std::string& request, bool& http);
    Reply Record(std::string request);
    // Writes the reply's filler; false when the client went away or the peer ends.
    bool SendFiller(int fd, const Reply& reply);

    std::string address_;
    int listener_ = -1;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::deque<Reply> script_;
    std::vector<std::pair<std::string, Reply>> routes_;
    Reply fallback_;
    std::vector<std::string> requests_;
    size_t connections_ = 0;
    std::vector<int> openSockets_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace testing_support
