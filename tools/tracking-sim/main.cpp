// The stand-in courier-tracking service: answers the recognition and trace requests
// on 127.0.0.1 with deterministic replies per number (see README.md).

#include "Admission.h"
#include "ConnectionDrop.h"
#include "TrackingReplies.h"

#include <httplib.h>

#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace tracking_sim {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kContentType = "application/json;charset=UTF-8";
constexpr size_t kWorkerThreads = 64;
constexpr size_t kMaxRequestsPerConnection = 1'000'000'000;
// The server library listens with a queue of 5: a client that opened more connections at
// once (a batch with 8 in flight) had the rest dropped and retried by TCP a second later.
// A service's listen queue is far longer.
constexpr int kListenBacklog = 128;

struct Options {
    int port = -1;
    long delayMs = 0;
    long rate = 0;
    long failEvery = 0;
    const char* logPath = nullptr;
};

void PrintUsage() {
    std::fputs("usage: tracking-sim --port P [--delay-ms D] [--rate R] [--fail-every N] [--log FILE]\n", stderr);
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        long value = 0;
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], 0, 65535, value)) {
            options.port = static_cast<int>(value);
            ++i;
        } else if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc &&
                   ParseNumber(argv[i + 1], 0, 3'600'000, value)) {
            options.delayMs = value;
            ++i;
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc &&
                   ParseNumber(argv[i + 1], 1, 1'000'000, value)) {
            options.rate = value;
            ++i;
        } else if (std::strcmp(argv[i], "--fail-every") == 0 && i + 1 < argc &&
                   ParseNumber(argv[i + 1], 1, 1'000'000'000, value)) {
            options.failEvery = value;
            ++i;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            options.logPath = argv[++i];
        } else {
            return false;
        }
    }
    return options.port >= 0;
}

// The raw query of the request target; the server library's own decoding would also turn "+" into a space.
std::string_view RawQuery(const httplib::Request& request) {
    std::string_view target = request.target;
    size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

// The turned-away requests and, with --log, one line per request: its arrival in
// microseconds since the start, the status it was admitted with (200) or turned away
// with, and the client's port (one per connection).
class Gate {
public:
    Gate(const Options& options, std::FILE* log) : admission_(options.rate, options.failEvery), log_(log) {}

    // False when the request was turned away (the response is then complete).
    bool Admit(const httplib::Request& request, httplib::Response& response) {
        auto arrival = std::chrono::steady_clock::now();
        int status = admission_.Admit(request.remote_addr, arrival);
        if (log_) {
            auto since = std::chrono::duration_cast<std::chrono::microseconds>(arrival - start_).count();
            std::lock_guard lock(logMutex_);
            std::fprintf(log_, "%lld %d %d\n", static_cast<long long>(since), status, request.remote_port);
            std::fflush(log_);
        }
        if (status == 200)
            return true;
        response.status = status;
        if (status == 429)
            response.set_header("Retry-After", "1");
        return false;
    }

private:
    Admission admission_;
    std::FILE* log_;
    std::mutex logMutex_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Waits out the reply's delay; false when there is to be no reply (the connection is dropped).
bool Prepare(const httplib::Request& request, httplib::Response& response, std::string_view number, long delayMs) {
    Behaviour behaviour = BehaviourOf(number);
    if (behaviour == Behaviour::Dropped) {
        if (!DropConnection(request.local_port, request.remote_port))
            response.status = 500;
        return false;
    }
    auto delay = behaviour == Behaviour::Delayed ? kDelayedReplyTime : std::chrono::milliseconds(delayMs);
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    return true;
}

// The numbers whose trace was asked for before: an "F" number fails only the first time.
class AskedBefore {
public:
    // True when `number` was asked for before; records it.
    bool Check(const std::string& number) {
        std::lock_guard lock(mutex_);
        return !numbers_.insert(number).second;
    }

private:
    std::mutex mutex_;
    std::unordered_set<std::string> numbers_;
};

// `listener` receives the listening socket, whose queue is lengthened once it listens.
void Serve(httplib::Server& server, const Options& options, Gate& gate, AskedBefore& askedBefore, int& listener) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_tcp_nodelay(true);
    // Address reuse only: the library's default also shares the port, so a second service
    // could bind a port that is already taken.
    server.set_socket_options([&listener](int socket) {
        listener = socket;
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Clients keep one connection for a whole batch.
    server.set_keep_alive_max_count(kMaxRequestsPerConnection);
    server.set_keep_alive_timeout(60);
    server.set_default_headers({{"Set-Cookie", "sim=1; Path=/"}});

    // Taking the body through a reader lets a POST without Content-Length through (the
    // library refuses it otherwise); a body, if any, is read and dropped.
    server.Post("/autonumber/autoComNum",
                [&options, &gate](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& body) {
                    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding"))
                        body([](const char*, size_t) { return true; });
                    if (!gate.Admit(request, response))
                        return;
                    std::string number = QueryValue(RawQuery(request), "text");
                    if (Prepare(request, response, number, options.delayMs))
                        response.set_content(RecognitionReply(number), kContentType);
                });
    server.Get("/query", [&options, &gate, &askedBefore](const httplib::Request& request, httplib::Response& response) {
        if (!gate.Admit(request, response))
            return;
        std::string_view query = RawQuery(request);
        std::string number = QueryValue(query, "postid");
        if (!Prepare(request, response, number, options.delayMs))
            return;
        if (BehaviourOf(number) == Behaviour::FailsFirst && !askedBefore.Check(number)) {
            response.status = 500;
            response.set_content("Internal Server Error", "text/plain");
            return;
        }
        response.set_content(TraceReply(QueryValue(query, "type"), number), kContentType);
    });
}

} // namespace
} // namespace tracking_sim

int main(int argc, char** argv) {
    using namespace tracking_sim;
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    // A client that goes away mid-reply must not end the service.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(nullptr, &std::fclose);
    if (options.logPath) {
        log.reset(std::fopen(options.logPath, "w"));
        if (!log) {
            std::fprintf(stderr, "tracking-sim: cannot write %s\n", options.logPath);
            return 1;
        }
    }
    Gate gate(options, log.get());
    AskedBefore askedBefore; // outlives the server's handlers
    httplib::Server server;
    int listener = -1;
    Serve(server, options, gate, askedBefore, listener);
    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port(kHost);
    else if (!server.bind_to_port(kHost, port))
        port = -1;
    // Listening again on a listening socket only sets its queue length.
    if (port <= 0 || ::listen(listener, kListenBacklog) != 0) {
        std::fprintf(stderr, "tracking-sim: cannot listen on %s:%d\n", kHost, options.port);
        return 1;
    }
    std::printf("listening on %s:%d\n", kHost, port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
