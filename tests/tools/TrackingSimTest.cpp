// The stand-in tracking service as a running program: its command line, the two
// requests over HTTP, the per-number behaviours, cookies, keep-alive and the
// loopback-only listener.

#include "support/TrackingSim.h"
#include "TrackingReplies.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

// posix_spawn is given this environment, so the child inherits the ASAN_OPTIONS and
// XDG_CONFIG_HOME that the test main sets.
extern char** environ;

namespace {

using testing_support::TrackingSim;
using Clock = std::chrono::steady_clock;

// Keep-alive makes successive calls share one connection. The log test counts client ports to
// check this.
httplib::Client ClientFor(const TrackingSim& sim) {
    httplib::Client client("127.0.0.1", sim.port());
    client.set_keep_alive(true);
    return client;
}

// Runs tracking-sim with the arguments to its end (for arguments that make it stop at once).
int RunToEnd(std::vector<std::string> arguments) {
    std::string program = testing_support::ProgramDirectory() + "/tracking-sim";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr goes to /dev/null, so usage messages stay out of the test output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed spawn or a run ended by a signal gives -1, which cannot be mistaken for the exit
    // codes 1 and 2 checked below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TrackingSimProgram, AnswersBothRequestsWithDecodedNumbersAndItsCookie) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto client = ClientFor(sim);

    // 12%2B3+4 decodes to "12+3+4": the escaped plus becomes '+' and the literal plus is kept.
    auto recognition = client.Post("/autonumber/autoComNum?text=12%2B3+4", "", "text/plain");
    ASSERT_TRUE(recognition);
    EXPECT_EQ(recognition->status, 200);
    EXPECT_EQ(recognition->body, tracking_sim::RecognitionReply("12+3+4"));
    // The cookie comes on every response, including the 404 below.
    EXPECT_EQ(recognition->get_header_value("Set-Cookie"), "sim=1; Path=/");

    // The extra id, valicode and temp parameters do not change the reply. It equals the pure
    // TraceReply for the decoded number.
    auto trace = client.Get("/query?type=sim3&postid=12%2B3+4&id=1&valicode=&temp=0.7630582647398114");
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->body, tracking_sim::TraceReply("sim3", "12+3+4"));
    EXPECT_EQ(trace->get_header_value("Set-Cookie"), "sim=1; Path=/");

    // An empty type parameter gives the failure reply, as TraceReply does for an empty code.
    auto failure = client.Get("/query?type=&postid=5&id=1&valicode=&temp=0.7630582647398114");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->body, tracking_sim::TraceReply("", "5"));

    auto unknown = client.Get("/elsewhere");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->get_header_value("Set-Cookie"), "sim=1; Path=/");
}

TEST(TrackingSimProgram, LeadingLettersChangeTheReplies) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto client = ClientFor(sim);
    struct Case {
        std::string path;
        std::string expectedPart;
    };
    // %31 is the escape of '1', so the first path asks about "N1" and gets no candidates.
    for (const auto& c : std::vector<Case>{
             {"/autonumber/autoComNum?text=N%31", "{\"number\":\"N1\",\"candidates\":[]}"},
             {"/autonumber/autoComNum?text=M1", "[{\"comCode\":\"sim1\",\"id\":\"\","},
             {"/query?type=sim1&postid=M1&id=1", "\"number\":\"M1\"}"},
             {"/query?type=sim1&postid=U1&id=1", "{\"message\":\"OK\",\"number\":\"U1\","},
             {"/query?type=sim1&postid=1&id=1", "{\"message\":\"ok\",\"number\":\"1\","},
         }) {
        // Trace paths go by GET and recognition paths by POST, as in the other tests.
        auto reply = c.path.rfind("/query", 0) == 0 ? client.Get(c.path) : client.Post(c.path, "", "text/plain");
        ASSERT_TRUE(reply) << c.path;
        EXPECT_NE(reply->body.find(c.expectedPart), std::string::npos) << c.path << ": " << reply->body;
    }
}

// The first trace request for an F number answers 500. Later requests for the same number get the
// normal reply.
TEST(TrackingSimProgram, AnFNumbersFirstTraceRequestFailsAndLaterOnesAnswer) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto client = ClientFor(sim);
    const std::string f1 = "/query?type=sim3&postid=F1&id=1";
    auto first = client.Get(f1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 500);
    // Each number fails once on its own.
    auto otherFirst = client.Get("/query?type=sim4&postid=F2&id=1");
    ASSERT_TRUE(otherFirst);
    EXPECT_EQ(otherFirst->status, 500);
    for (int i = 0; i < 2; ++i) {
        auto again = client.Get(f1);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
        EXPECT_EQ(again->body, tracking_sim::TraceReply("sim3", "F1"));
    }
}

TEST(TrackingSimProgram, BigNumberGetsTwoHundredKilobytes) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto trace = ClientFor(sim).Get("/query?type=sim1&postid=B42&id=1");
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->body.size(), tracking_sim::kBigReplySize);
    EXPECT_EQ(trace->body, tracking_sim::TraceReply("sim1", "B42"));
}

TEST(TrackingSimProgram, DroppedNumberClosesTheConnectionWithoutAReply) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto client = ClientFor(sim);
    auto recognition = client.Post("/autonumber/autoComNum?text=C1", "", "text/plain");
    // A C number makes the service close the connection, so neither call gets a result.
    EXPECT_FALSE(recognition);
    auto trace = client.Get("/query?type=sim1&postid=C1");
    EXPECT_FALSE(trace);
    // The service itself goes on.
    EXPECT_TRUE(client.Get("/query?type=sim1&postid=1"));
}

TEST(TrackingSimProgram, DelayedNumberIsAnsweredAfterTwoSeconds) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    auto client = ClientFor(sim);
    auto start = Clock::now();
    auto recognition = client.Post("/autonumber/autoComNum?text=D1", "", "text/plain");
    ASSERT_TRUE(recognition);
    // kDelayedReplyTime is only a lower bound, since the reply also takes ordinary time to arrive.
    EXPECT_GE(Clock::now() - start, tracking_sim::kDelayedReplyTime);
    EXPECT_EQ(recognition->body, tracking_sim::RecognitionReply("D1"));
}

TEST(TrackingSimProgram, DelayOptionDelaysEveryReply) {
    // --delay-ms delays even a normal number's reply, which otherwise comes at once.
    TrackingSim sim({"--delay-ms", "300"});
    ASSERT_TRUE(sim.running()) << sim.error();
    auto start = Clock::now();
    ASSERT_TRUE(ClientFor(sim).Get("/query?type=sim1&postid=1"));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

TEST(TrackingSimProgram, KeepsOneConnectionForManyRequests) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // A raw socket makes connection reuse visible: if the server closed after some replies, recv
    // would return 0 and the assertion would name the count.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(sim.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // More requests than the server library allows on one connection by default.
    const int kRequests = 20;
    std::string request = "GET /query?type=sim1&postid=1 HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string received;
    int replies = 0;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        // Each reply ends with the JSON's closing bracket and brace.
        while (received.find("]}") == std::string::npos) {
            char buffer[4096];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0) << "connection closed after " << replies << " replies";
            received.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_EQ(received.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        // Dropping everything through this reply's "]}" puts the next reply's status line at the
        // buffer's start for the rfind check.
        received.erase(0, received.find("]}") + 2);
        ++replies;
    }
    EXPECT_EQ(replies, kRequests);
    ::close(fd);
}

// The listening sockets of this port in a /proc/net table, as their local address fields.
std::vector<std::string> ListenersOn(const char* table, int port) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);
    std::vector<std::string> listeners;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        auto colon = local.rfind(':');
        if (state == "0A" && std::stoi(local.substr(colon + 1), nullptr, 16) == port)
            listeners.push_back(local.substr(0, colon));
    }
    return listeners;
}

TEST(TrackingSimProgram, ListensOnLoopbackOnly) {
    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    EXPECT_EQ(ListenersOn("/proc/net/tcp", sim.port()), std::vector<std::string>{"0100007F"});
    EXPECT_TRUE(ListenersOn("/proc/net/tcp6", sim.port()).empty());

    // Any other address of this machine is refused.
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(::getifaddrs(&interfaces), 0);
    for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address = *reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
        // Any 127.x.x.x address is loopback and is skipped.
        if ((ntohl(address.sin_addr.s_addr) >> 24) == 127)
            continue;
        address.sin_port = htons(static_cast<uint16_t>(sim.port()));
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << entry->ifa_name;
        ::close(fd);
    }
    ::freeifaddrs(interfaces);
}

TEST(TrackingSimProgram, TurnsRequestsAwayByRateAndFailureIntervalAndLogsThem) {
    char folder[] = "/tmp/parcel-sim-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string logPath = std::string(folder) + "/requests.log";
    {
        // With --fail-every 2, the second request across all paths answers 503 without
        // Retry-After. The first and third answer 200.
        TrackingSim failing({"--fail-every", "2", "--log", logPath});
        ASSERT_TRUE(failing.running()) << failing.error();
        auto client = ClientFor(failing);
        EXPECT_EQ(client.Get("/query?type=sim1&postid=1")->status, 200);
        auto failed = client.Post("/autonumber/autoComNum?text=1", "", "text/plain");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_FALSE(failed->has_header("Retry-After"));
        EXPECT_EQ(client.Get("/query?type=sim1&postid=1")->status, 200);
    }
    std::ifstream log(logPath);
    std::vector<int> statuses;
    std::set<int> ports;
    long long at = 0, last = -1;
    int status = 0, port = 0;
    // Each line holds a time, a status and a client port. Times must never go back, and a single
    // port shows that one kept-alive connection carried all three requests.
    while (log >> at >> status >> port) {
        EXPECT_GE(at, last);
        last = at;
        statuses.push_back(status);
        ports.insert(port);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 503, 200}));
    EXPECT_EQ(ports.size(), 1u) << "one kept-alive connection";

    // One served request a second: requests sent back to back meet a 429 soon.
    TrackingSim limited({"--rate", "1"});
    ASSERT_TRUE(limited.running()) << limited.error();
    auto client = ClientFor(limited);
    std::optional<httplib::Response> refused;
    // With --rate 1, requests sent back to back should meet a 429 within fifty tries.
    for (int i = 0; i < 50 && !refused; ++i) {
        auto reply = client.Get("/query?type=sim1&postid=1");
        ASSERT_TRUE(reply);
        if (reply->status == 429)
            refused = *reply;
    }
    ASSERT_TRUE(refused) << "fifty requests in a row were all served";
    // A rate refusal carries Retry-After: 1, unlike the 503 above.
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    std::filesystem::remove_all(folder);
}

TEST(TrackingSimProgram, CommandLineErrorsEndTheProgram) {
    // Usage errors exit with 2: no arguments, --port without a value or above 65535, a non-numeric
    // --delay-ms or --fail-every, an unknown option, a zero --rate, and --log without a path.
    EXPECT_EQ(RunToEnd({}), 2);
    EXPECT_EQ(RunToEnd({"--port"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "70000"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "0", "--delay-ms", "x"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "0", "--verbose"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "0", "--rate", "0"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "0", "--fail-every", "x"}), 2);
    EXPECT_EQ(RunToEnd({"--port", "0", "--log"}), 2);
    // A log file that cannot be opened is a run-time failure and exits with 1.
    EXPECT_EQ(RunToEnd({"--port", "0", "--log", "/nonexistent-folder/log"}), 1);

    TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    EXPECT_EQ(RunToEnd({"--port", std::to_string(sim.port())}), 1);
}

} // namespace
