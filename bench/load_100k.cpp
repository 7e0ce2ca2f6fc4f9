// Peak memory of the tool after loading a 100,000-number file and running it through
// the batch against a service that refuses every connection (each request fails at
// once, so the run measures the list and the runtime, not the network). The history is
// on, as by default, in a fresh file of its own: the user's history is not touched.

#include "BenchBasics.h"
#include "ToolProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main() {
    bench::PinToOneCore();
    std::string file = bench_tool::WriteNumbers(100000, "P");
    std::string records = file + ".records";
    const std::string data = file + ".data";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Port 9 on loopback (discard) has no listener here: connections are refused. A refusal
    // is retried after a pause by default; here each number fails at its first refusal.
    auto run = bench_tool::RunTool(
        {"--batch", file, "--txt", records, "--parallel", "1", "--rate", "0", "--retries", "0"}, "127.0.0.1:9");
    std::remove(file.c_str());
    std::remove(records.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    // Every number fails (the connections are refused), which the exit code says.
    if (run.exitCode != 1) {
        std::fprintf(stderr, "load_100k: parcelq exited with %d\n", run.exitCode);
        return 1;
    }
    std::printf("whole run %.1f s\n", run.seconds);
    std::printf("load_100k: %.1f MB (target 80)\n", run.peakKilobytes / 1024.0);
    return 0;
}
