/*
 * Serves scripted bytes over TCP on a loopback port that the kernel picks. An accept thread starts
 * one worker thread per connection, and each worker reads whole requests, records them and writes
 * the chosen reply with its closing behaviour. One mutex guards the script, routes, fallback,
 * recorded requests and open sockets, and one condition variable wakes request waiters, held
 * connections and trickled filler. The destructor sets stopping_ and shuts every socket down so
 * blocked reads and accepts return, then joins the acceptor before the workers it created.
 */
#include "RawHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace testing_support {

namespace {

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed connection fail with an error instead of raising
        // SIGPIPE in the test process.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The Content-Length of a request head, 0 when it has none.
size_t ContentLength(std::string_view head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lower.find("\r\ncontent-length:");
    // 17 is the length of "\r\ncontent-length:", and strtoul skips the spaces after it; requiring
    // the leading CRLF keeps the request line from being taken for a header.
    return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

} // namespace

RawHttpPeer::RawHttpPeer(std::string address) : address_(std::move(address)) {
    // An empty 200 reply answers requests until a test sets another fallback.
    fallback_.bytes = OkReply("");
    // An address with a colon is an IPv6 one ("::1").
    const bool v6 = address_.find(':') != std::string::npos;
    // The zeroed address has port 0, so bind takes a free port and getsockname reads back which
    // one.
    sockaddr_storage bound{};
    socklen_t length = 0;
    if (v6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(bound);
        in6.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address_.c_str(), &in6.sin6_addr);
        length = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(bound);
        in4.sin_family = AF_INET;
        ::inet_pton(AF_INET, address_.c_str(), &in4.sin_addr);
        length = sizeof in4;
    }
    listener_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On any failure port_ stays 0 and no acceptor thread runs, so nothing is ever accepted.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&bound), length) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return;
    port_ =
        ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpPeer::~RawHttpPeer() {
    {
        // Under the lock, so no worker can remove and close a socket while it is being shut down
        // here; the shutdown makes each worker's blocked recv return.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : openSockets_)
            ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    if (listener_ >= 0)
        ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable())
        acceptor_.join();
    // Workers are joined only after the acceptor, the only thread that adds to workers_.
    for (auto& worker : workers_)
        worker.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void RawHttpPeer::Enqueue(Reply reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reply));
}

void RawHttpPeer::Route(std::string needle, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_.emplace_back(std::move(needle), std::move(reply));
}

void RawHttpPeer::SetFallback(Reply reply) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(reply);
}

std::vector<std::string> RawHttpPeer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t RawHttpPeer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool RawHttpPeer::WaitForRequests(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return requests_.size() >= count; });
}

std::string RawHttpPeer::OkReply(std::string_view body, std::string_view extraHeaders) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extraHeaders) +
           "\r\n" + std::string(body);
}

void RawHttpPeer::AcceptLoop() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // The lock is taken after accept4 returns, so checking stopping_ and registering the
        // socket cannot interleave with the destructor's shutdown loop; a connection accepted once
        // stopping has begun is closed unserved.
        std::lock_guard lock(mutex_);
        if (fd < 0 || stopping_) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++connections_;
        openSockets_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

bool RawHttpPeer::ReadRequest(int fd, std::string& pending, std::string& request, bool& http) {
    auto fill = [&] {
        char buffer[16384];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    };
    while (pending.empty())
        if (!fill())
            return false;
    // A TLS handshake or other non-HTTP bytes: keep what came and end the connection.
    http = std::isupper(static_cast<unsigned char>(pending.front())) != 0;
    if (!http) {
        request = std::move(pending);
        return true;
    }
    size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill())
            return false;
    // The head passed runs to and includes its last header's CRLF; for "POST /
    // HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" the total is headEnd + 4 + 5.
    size_t total = headEnd + 4 + ContentLength(std::string_view(pending).substr(0, headEnd + 2));
    while (pending.size() < total)
        if (!fill())
            return false;
    request = pending.substr(0, total);
    // Bytes beyond this request stay in pending for the next call, as with pipelined requests.
    pending.erase(0, total);
    return true;
}

RawHttpPeer::Reply RawHttpPeer::Record(std::string request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    changed_.notify_all();
    // Routes are tried before the script, and a matched route's reply is copied, so it answers
    // every matching request without using up a queued one.
    for (const auto& [needle, reply] : routes_) {
        if (requests_.back().find(needle) != std::string::npos)
            return reply;
    }
    if (script_.empty())
        return fallback_;
    Reply reply = std::move(script_.front());
    script_.pop_front();
    return reply;
}

bool RawHttpPeer::SendFiller(int fd, const Reply& reply) {
    if (reply.fillerInterval.count() == 0) {
        // Without an interval the filler goes out in 64 KiB blocks: 100000 bytes are sent as 65536
        // and then 34464.
        const std::string block(64 * 1024, 'x');
        for (size_t left = reply.filler; left > 0;) {
            size_t count = std::min(left, block.size());
            if (!SendAll(fd, std::string_view(block).substr(0, count)))
                return false;
            left -= count;
        }
        return true;
    }
    for (size_t i = 0; i < reply.filler; ++i) {
        std::unique_lock lock(mutex_);
        // Waiting on the condition variable rather than sleeping lets the destructor end a trickle
        // at once; the lock is released before each send.
        if (changed_.wait_for(lock, reply.fillerInterval, [&] { return stopping_; }))
            return false;
        lock.unlock();
        if (!SendAll(fd, "x"))
            return false;
    }
    return true;
}

void RawHttpPeer::Serve(int fd) {
    std::string pending, request;
    bool http = true;
    while (ReadRequest(fd, pending, request, http)) {
        Reply reply = Record(std::move(request));
        // Non-HTTP bytes get no reply; the connection just ends once they are recorded.
        if (!http)
            break;
        if (!SendAll(fd, reply.bytes))
            break;
        // Only the first set flag applies, in this order: reset, filler, close, hold.
        if (reply.reset) {
            linger abort{1, 0}; // a close with unsent or unread data pending sends a reset
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            break;
        }
        if (reply.filler > 0) {
            SendFiller(fd, reply);
            break;
        }
        if (reply.close)
            break;
        if (reply.hold) {
            std::unique_lock lock(mutex_);
            // Held until the destructor sets stopping_; a close by the client is not noticed while
            // waiting here.
            changed_.wait(lock, [&] { return stopping_; });
            break;
        }
    }
    std::lock_guard lock(mutex_);
    // The socket leaves openSockets_ under the lock before it is closed, so the destructor never
    // shuts down a descriptor number that was closed and maybe reused.
    openSockets_.erase(std::find(openSockets_.begin(), openSockets_.end(), fd));
    ::close(fd);
}

} // namespace testing_support
