// A batch against a service that is down: 2,000 numbers, default settings, against a
// loopback port where nothing listens. The batch gives up once two rounds of connections
// are refused, so it should end within seconds; the ratio is to 10 s.

#include "BenchBasics.h"
#include "ToolProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kNumbers = 2000;
constexpr double kTargetSeconds = 10.0;
constexpr int kRounds = 2;

} // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "parcelq-unreachable-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "unreachable_service: no temporary folder\n");
        return 1;
    }
    // Default settings, and no history: a fresh configuration and data folder.
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const std::string address = "127.0.0.1:" + std::to_string(testbed::ClosedLoopbackPort());
    const std::string file = bench_tool::WriteNumbers(kNumbers, "P");
    const std::string records = folder + "/records.txt";
    std::vector<double> seconds;
    bool failed = false;
    for (int round = 0; round < kRounds && !failed; ++round) {
        auto result = bench_tool::RunTool({"--batch", file, "--txt", records}, address);
        // Every number is unanswered: the tool says so with exit 1.
        failed = result.exitCode != 1;
        if (failed)
            std::fprintf(stderr, "unreachable_service: parcelq exited with %d, not 1\n", result.exitCode);
        seconds.push_back(result.seconds);
        std::printf("%d numbers, service down, round %d: %.3f s\n", kNumbers, round + 1, result.seconds);
    }
    std::remove(file.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (failed)
        return 1;
    std::printf("unreachable_service: ratio %.2f (target 1.00)\n", bench::Median(seconds) / kTargetSeconds);
    return 0;
}
