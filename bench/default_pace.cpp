// A new user's first batch: 2,000 numbers against a service 50 ms away with the default
// settings (a configuration folder of its own, nothing stored), against the floor that
// latency sets with the default 4 numbers in flight (2,000 x 2 requests x 50 ms / 4).
// A default request ceiling, or anything else that holds the default batch back, shows
// here as a ratio well above 1.

#include "BenchBasics.h"
#include "ToolProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kNumbers = 2000;
constexpr int kDelayMs = 50;
constexpr int kDefaultParallel = 4;
constexpr int kRounds = 2;

} // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "parcelq-default-pace-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "default_pace: no temporary folder\n");
        return 1;
    }
    // The tool's settings come from here: an empty folder, so every setting is its default.
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    bench::StandInService service({"--delay-ms", std::to_string(kDelayMs)});
    if (service.port() == 0) {
        std::fprintf(stderr, "default_pace: the stand-in service did not start\n");
        return 1;
    }
    const double floor = kNumbers * 2.0 * kDelayMs / 1000.0 / kDefaultParallel;
    const std::string file = bench_tool::WriteNumbers(kNumbers, "P");
    const std::string records = folder + "/records.txt";
    std::vector<double> seconds;
    bool failed = false;
    for (int round = 0; round < kRounds && !failed; ++round) {
        auto result = bench_tool::RunTool({"--batch", file, "--txt", records}, service.address());
        failed = result.exitCode != 0;
        if (failed)
            std::fprintf(stderr, "default_pace: parcelq exited with %d\n", result.exitCode);
        seconds.push_back(result.seconds);
        std::printf("%d numbers, default settings, round %d: %.3f s (floor %.3f s)\n", kNumbers, round + 1,
                    result.seconds, floor);
    }
    std::remove(file.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (failed)
        return 1;
    std::printf("default_pace: ratio %.2f (target 1.15)\n", bench::Median(seconds) / floor);
    return 0;
}
