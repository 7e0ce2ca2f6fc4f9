// web_body: reading the largest body web page access takes (its 4 MB reply cap; 1024-byte
// reads into a growing byte set) against libcurl alone, both from a small in-process HTTP server
// on loopback that answers every request with the same body on a kept-alive connection.

#include "BenchProgram.h"

#include "app/query/WebPageAccess.h"
#include "app/query/WebPageOutcome.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The body is exactly the reply cap, so the routine reads the largest body it accepts.
constexpr size_t kBodySize = static_cast<size_t>(app::kReplyCap);
constexpr int kRounds = 7;
constexpr double kTarget = 1.5;

// Answers each request head on a connection with `reply`; one thread per connection.
class BodyServer {
public:
    // The reply is built once, with Content-Length, so a kept-alive client can tell where each
    // body ends. The zeroed address has port 0, which makes the kernel choose a port; getsockname
    // reads it back. On any failure the constructor returns with `port_` left at 0 and starts no
    // acceptor.
    explicit BodyServer(std::string body)
        : reply_("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    // Shutting down the listener makes accept4 fail, so Accept returns and the join completes.
    // Shutting down each connection then makes recv in Serve return, which lets the workers be
    // joined. Descriptors are closed only after every worker has ended.
    ~BodyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
        for (auto& worker : workers_)
            worker.join();
        for (int fd : connections_)
            ::close(fd);
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    // Loops until accept4 fails. TCP_NODELAY keeps the kernel from holding back small writes. Each
    // descriptor is recorded under `mutex_` so the destructor can find and shut it down.
    void Accept() {
        for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }
    // Serves requests one after another on the same connection. Bytes past the blank line stay in
    // `pending` as the start of the next request head. Returns when the peer closes or an error
    // occurs.
    void Serve(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.append(buffer, static_cast<size_t>(n));
            }
            pending.erase(0, end + 4); // the requests here carry no body
            // send may write less than asked for, so it loops until the whole reply is out.
            // MSG_NOSIGNAL makes a closed peer produce an error instead of SIGPIPE.
            for (size_t sent = 0; sent < reply_.size();) {
                ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<size_t>(n);
            }
        }
    }

    const std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
};

// One handle with no extra headers, reused for every read so that its kept-alive connection is
// reused too.
class CurlReader {
public:
    CurlReader() : easy_(curl_easy_init()) {
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlReader::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    ~CurlReader() { curl_easy_cleanup(easy_); }
    CurlReader(const CurlReader&) = delete;
    CurlReader& operator=(const CurlReader&) = delete;

    // A fresh string per body, as a caller handed the body would get.
    std::string Read(const std::string& url) {
        // After the move at the end of the previous Read, `body_` is in a valid but unspecified
        // state. Resetting it here makes every read start with an empty string that has no
        // capacity reserved.
        body_ = std::string();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        // The result code is not checked; a failed read shows up as a different or short body,
        // which main checks.
        curl_easy_perform(easy_);
        return std::move(body_);
    }

private:
    // The full count must be returned, or libcurl aborts the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }
    CURL* easy_;
    std::string body_;
};

} // namespace

int main() {
    if (!bench::PinToOneCore())
        std::fprintf(stderr, "warning: could not pin to one core\n");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    rt::ProgramDescription program = bench::DllProgram();
    bench::StartRuntime(program, PARCEL_PROGRAM_DIR);

    std::string body(kBodySize, '\0');
    // Fills the body with letters that vary from byte to byte, so a misplaced or repeated chunk
    // fails the comparison. For example, i = 0 gives 'a' and i = 1 gives 31 % 26 = 5, which is
    // 'f'.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + (i * 31 + i / 4096) % 26);
    BodyServer server(body);
    if (server.port() == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/body";
    CurlReader curl;

    // Warm-up, and both sides must hand back the very body that was sent.
    if (app::AccessWebPage(url).body.view() != body || curl.Read(url) != body) {
        std::fprintf(stderr, "a body came back different\n");
        return 1;
    }
    std::vector<double> routine, plain; // milliseconds per body
    for (int round = 0; round < kRounds; ++round) {
        // Collects both bodies' sizes for the round; anything under 2 × kBodySize means one side
        // stopped early.
        size_t sizes = 0;
        routine.push_back(bench::SecondsOf([&] { sizes += app::AccessWebPage(url).body.size(); }) * 1e3);
        plain.push_back(bench::SecondsOf([&] { sizes += curl.Read(url).size(); }) * 1e3);
        if (sizes != 2 * kBodySize) {
            std::fprintf(stderr, "a body came back short\n");
            return 1;
        }
    }
    double r = bench::Median(routine), p = bench::Median(plain);
    std::printf("%zu-byte body, median of %d rounds, one core\n", kBodySize, kRounds);
    // Bytes divided by 1000 and then by milliseconds gives millions of bytes per second: 4,000,000
    // bytes in 2 ms gives 2000.
    std::printf("web page access routine: %7.2f ms (%.0f MB/s)\n", r, kBodySize / 1e3 / r);
    std::printf("libcurl alone:           %7.2f ms (%.0f MB/s)\n", p, kBodySize / 1e3 / p);
    // A ratio above 1 means the routine is slower than libcurl alone.
    std::printf("web_body: ratio %.2f (target %.1f)\n", r / p, kTarget);
    return 0;
}
