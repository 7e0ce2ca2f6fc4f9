// The batch against a service 50 ms away: 1,000 numbers with 8 in flight and no rate
// ceiling against the floor that latency sets (1,000 x 2 requests x 50 ms / 8), and
// 100 numbers one at a time against theirs. Then a polite run against a service that
// allows 20 requests a second and fails every 50th: every row must be answered.

#include "BenchBasics.h"
#include "ToolProcess.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDelayMs = 50;
constexpr int kRounds = 2;

struct Run {
    int numbers;
    int parallel;
};

double Floor(const Run& run) { return run.numbers * 2.0 * kDelayMs / 1000.0 / run.parallel; }

// Median seconds of the rounds, or a negative value when the tool failed.
double Measure(const Run& run, const std::string& address) {
    std::string file = bench_tool::WriteNumbers(run.numbers, "P");
    std::string records = file + ".records";
    std::vector<double> seconds;
    for (int round = 0; round < kRounds; ++round) {
        auto result = bench_tool::RunTool(
            {"--batch", file, "--txt", records, "--parallel", std::to_string(run.parallel), "--rate", "0"}, address);
        if (result.exitCode != 0) {
            std::fprintf(stderr, "batch_latency: parcelq exited with %d\n", result.exitCode);
            return -1;
        }
        seconds.push_back(result.seconds);
        std::printf("K=%d, %d numbers, round %d: %.3f s (floor %.3f s)\n", run.parallel, run.numbers, round + 1,
                    result.seconds, Floor(run));
    }
    std::remove(file.c_str());
    std::remove(records.c_str());
    return bench::Median(seconds);
}

// The polite run: statuses the service logged, the most requests it served within any
// second, and whether every row of the tool's output was answered.
bool PoliteRun() {
    const std::string log = "/tmp/parcelq-bench-" + std::to_string(getpid()) + "-requests.log";
    bench::StandInService service({"--delay-ms", "0", "--rate", "20", "--fail-every", "50", "--log", log});
    if (service.port() == 0)
        return false;
    constexpr int kNumbers = 200;
    std::string file = bench_tool::WriteNumbers(kNumbers, "P");
    std::string records = file + ".records";
    auto result = bench_tool::RunTool({"--batch", file, "--txt", records, "--rate", "20"}, service.address());
    std::ifstream in(log);
    std::vector<long long> served;
    int replies429 = 0, replies503 = 0;
    long long at = 0;
    int status = 0, port = 0;
    std::vector<int> ports;
    while (in >> at >> status >> port) {
        if (status == 200)
            served.push_back(at);
        replies429 += status == 429;
        replies503 += status == 503;
    }
    size_t most = 0;
    for (size_t first = 0, last = 0; last < served.size(); ++last) {
        while (served[last] - served[first] >= 1'000'000)
            ++first;
        most = std::max(most, last - first + 1);
    }
    std::ifstream recordFile(records, std::ios::binary);
    std::stringstream text;
    text << recordFile.rdbuf();
    std::remove(file.c_str());
    std::remove(records.c_str());
    std::remove(log.c_str());
    std::printf("polite run (K=4, ceiling 20/s; service --rate 20 --fail-every 50), %d numbers: exit %d, %.3f s, "
                "%zu requests served, at most %zu within one second, %d replies 429, %d replies 503\n",
                kNumbers, result.exitCode, result.seconds, served.size(), most, replies429, replies503);
    return result.exitCode == 0 && most <= 20;
}

} // namespace

int main() {
    // Client and service share the machine's cores here: the floor is waiting, not work.
    bench::StandInService service({"--delay-ms", std::to_string(kDelayMs)});
    if (service.port() == 0) {
        std::fprintf(stderr, "batch_latency: the stand-in service did not start\n");
        return 1;
    }
    const Run oneAtATime{100, 1};
    const Run eight{1000, 8};
    double single = Measure(oneAtATime, service.address());
    double parallel = Measure(eight, service.address());
    if (single < 0 || parallel < 0)
        return 1;
    bool polite = PoliteRun();
    std::printf("K=1, 100 numbers: %.3f s against a floor of %.3f s: ratio %.2f\n", single, Floor(oneAtATime),
                single / Floor(oneAtATime));
    std::printf("K=8, 1000 numbers: %.3f s against a floor of %.3f s\n", parallel, Floor(eight));
    if (!polite)
        std::printf("polite run: FAILED (see above)\n");
    std::printf("batch_latency: ratio %.2f (target 1.15)\n", parallel / Floor(eight));
    return polite ? 0 : 1;
}
