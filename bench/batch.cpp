// The whole tool (headless: same window, units, handlers and worker, offscreen, so
// repaints count) over 2,000 numbers against the stand-in service, one number at a
// time and with no rate ceiling, side by side with a plain libcurl loop making the same
// 4,000 requests on one kept-alive connection.

#include "BenchBasics.h"
#include "ToolProcess.h"

#include <curl/curl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNumbers = 2000;
constexpr int kRounds = 3;

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

double CurlLoop(int port) {
    auto start = std::chrono::steady_clock::now();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    char number[32];
    for (int i = 0; i < kNumbers; ++i) {
        std::snprintf(number, sizeof number, "P%08d", i);
        std::string base = "http://127.0.0.1:" + std::to_string(port);
        std::string recognition = base + "/autonumber/autoComNum?text=" + number;
        curl_easy_setopt(curl, CURLOPT_URL, recognition.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_perform(curl);
        std::string trace = base + "/query?type=sim1&postid=" + number + "&id=1&valicode=&temp=0.7630582647398114";
        curl_easy_setopt(curl, CURLOPT_URL, trace.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_perform(curl);
    }
    curl_easy_cleanup(curl);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    bench::PinToOneCore();
    bench::StandInService service;
    if (service.port() == 0) {
        std::fprintf(stderr, "batch: the stand-in service did not start\n");
        return 1;
    }
    const std::string& address = service.address();
    std::string file = bench_tool::WriteNumbers(kNumbers, "P");
    std::string records = file + ".records";
    // A one-number run gives the tool's fixed cost (start-up, first connection, shutdown),
    // which the libcurl loop, already loaded and started, does not pay.
    std::string single = bench_tool::WriteNumbers(1, "P");
    std::vector<double> tool, reference, fixed;
    for (int round = 0; round < kRounds; ++round) {
        auto once =
            bench_tool::RunTool({"--batch", single, "--txt", records, "--parallel", "1", "--rate", "0"}, address);
        if (once.exitCode != 0) {
            std::fprintf(stderr, "batch: parcelq exited with %d\n", once.exitCode);
            return 1;
        }
        fixed.push_back(once.seconds);
        auto run = bench_tool::RunTool({"--batch", file, "--txt", records, "--parallel", "1", "--rate", "0"}, address);
        if (run.exitCode != 0) {
            std::fprintf(stderr, "batch: parcelq exited with %d\n", run.exitCode);
            return 1;
        }
        tool.push_back(run.seconds);
        reference.push_back(CurlLoop(service.port()));
        std::printf("round %d: tool %.3f s, libcurl %.3f s\n", round + 1, tool.back(), reference.back());
    }
    std::remove(file.c_str());
    std::remove(single.c_str());
    std::remove(records.c_str());
    double perNumberTool = (bench::Median(tool) - bench::Median(fixed)) / (kNumbers - 1);
    double perNumberReference = bench::Median(reference) / kNumbers;
    std::printf("tool fixed cost (one-number run): %.3f s; per further number: tool %.1f us, libcurl %.1f us "
                "(ratio %.2f)\n",
                bench::Median(fixed), perNumberTool * 1e6, perNumberReference * 1e6,
                perNumberTool / perNumberReference);
    std::printf("batch: ratio %.2f (target 1.5)\n", bench::Median(tool) / bench::Median(reference));
    return 0;
}
