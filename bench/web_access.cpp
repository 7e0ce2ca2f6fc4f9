// web_access: the tool's two requests per number (the recognition POST and the trace
// GET) through web page access against the stand-in tracking service, side by side
// with a plain libcurl loop making the same requests on one kept-alive connection,
// and with one that opens a fresh connection for every request.
//
//   web_access            2,000 numbers, medians of rounds, the ratios
//   web_access --soak [N] N numbers (default 20,000) through the routine alone; counts
//                         failed requests, which must be none

#include "BenchProgram.h"

#include "app/query/WebPageAccess.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each timed round of the routine and of the kept-alive client runs this many numbers, two
// requests each, unless `--soak` is given.
constexpr int kNumbers = 2000;
constexpr int kSoakNumbers = 20000;
// The printed figures are medians over this many rounds, so one slow round does not move them.
constexpr int kRounds = 5;
// Fresh connections leave one socket in TIME_WAIT each, so that side runs fewer numbers.
constexpr int kFreshNumbers = 500;
// Applies to the routine's time over the kept-alive libcurl time; the ratio to fresh connections
// is printed without a target.
constexpr double kTarget = 1.3;

// URLs for one number are built before any timing starts, so building them is not measured.
struct NumberRequests {
    std::string recognition; // POST
    std::string trace;       // GET
};

// Numbers are seven digits from 1000000 up, and the code is "sim" plus the sum of the digit bytes
// mod 5: "1000000" gives 49 + 6×48 = 337, and 337 % 5 = 2, so "sim2". Only the trace URL carries
// the code.
std::vector<NumberRequests> RequestsFor(const std::string& address, int count) {
    std::vector<NumberRequests> requests;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(1000000 + i);
        int sum = 0;
        for (unsigned char c : number)
            sum += c;
        std::string code = "sim" + std::to_string(sum % 5);
        requests.push_back({"http://" + address + "/autonumber/autoComNum?text=" + number,
                            "http://" + address + "/query?type=" + code + "&postid=" + number +
                                "&id=1&valicode=&temp=0.7630582647398114"});
    }
    return requests;
}

// An empty body, which is what a failed libcurl transfer leaves, never contains the marker and so
// counts as a failure.
bool RecognitionOk(std::string_view body) { return body.find("\"comCode\":\"sim") != std::string_view::npos; }
bool TraceOk(std::string_view body) { return body.find("\"message\":\"ok\"") != std::string_view::npos; }

// Failed requests among `count` numbers through the routine.
int ThroughRoutine(const std::vector<NumberRequests>& requests, int count) {
    // Each number adds at most two failures, one per request, so the result lies between 0 and
    // 2×count. `requests` must hold at least `count` entries. The recognition call asks for a
    // POST; the trace call leaves the method to the routine's default.
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        failed += !RecognitionOk(app::AccessWebPage(requests[i].recognition, app::kMethodPost).body.view());
        failed += !TraceOk(app::AccessWebPage(requests[i].trace).body.view());
    }
    return failed;
}

// The same two requests with libcurl alone: the same header lines and agent.
class CurlClient {
public:
    // Options are set once on one easy handle and kept across requests, which lets libcurl reuse
    // its connection. The empty "Expect:" line stops libcurl sending that header, and an empty
    // proxy string disables any proxy, including one taken from the environment.
    explicit CurlClient(bool freshConnections) : easy_(curl_easy_init()) {
        for (const char* line :
             {"Accept: */*", "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded", "Expect:"})
            headers_ = curl_slist_append(headers_, line);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, app::kDefaultUserAgent);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlClient::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
        // Makes every request open a connection of its own and close it afterwards.
        if (freshConnections) {
            curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
        }
    }
    ~CurlClient() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    // The client owns the handle and the header list, so a copy would free both twice.
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // Sends a zero-length POST body; the size must be set along with the empty fields.
    std::string_view Post(const std::string& url) {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, 0L);
        return Perform(url);
    }
    std::string_view Get(const std::string& url) {
        // Needed because the handle still holds POST from the previous `Post` call.
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        return Perform(url);
    }

private:
    // The returned view points into `body_` and is valid only until the next `Post` or `Get`. Any
    // libcurl error yields an empty view, which the checks count as a failed request. The Referer
    // is the request's own URL.
    std::string_view Perform(const std::string& url) {
        body_.clear();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_REFERER, url.c_str());
        if (curl_easy_perform(easy_) != CURLE_OK)
            body_.clear();
        return body_;
    }
    // Returning the full byte count tells libcurl that everything was taken; a smaller value would
    // abort the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }

    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string body_;
};

int ThroughCurl(CurlClient& client, const std::vector<NumberRequests>& requests, int count) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        failed += !RecognitionOk(client.Post(requests[i].recognition));
        failed += !TraceOk(client.Get(requests[i].trace));
    }
    return failed;
}

// Runs every number once, timed as a single span, and exits with 1 if any request failed.
int Soak(const std::vector<NumberRequests>& requests) {
    int count = static_cast<int>(requests.size());
    int failed = 0;
    double seconds = bench::SecondsOf([&] { failed = ThroughRoutine(requests, count); });
    std::printf("routine: %d numbers, %d requests in %.1f s (%.1f us per number), %d failed\n", count, 2 * count,
                seconds, seconds * 1e6 / count, failed);
    std::printf("web_access: %d failed requests (target 0)\n", failed);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Soak mode is chosen only when the first argument is exactly "--soak"; any other argument is
    // ignored.
    bool soak = argc > 1 && std::strcmp(argv[1], "--soak") == 0;
    // A count that atoi cannot read comes back as 0 and is rejected below.
    int numbers = soak ? (argc > 2 ? std::atoi(argv[2]) : kSoakNumbers) : kNumbers;
    if (numbers <= 0) {
        std::fprintf(stderr, "usage: web_access [--soak [NUMBERS]]\n");
        return 2;
    }
    if (!bench::PinToOneCore())
        std::fprintf(stderr, "warning: could not pin to one core\n");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    rt::ProgramDescription program = bench::DllProgram();
    bench::StartRuntime(program, PARCEL_PROGRAM_DIR);

    bench::StandInService service;
    if (service.address().empty()) {
        std::fprintf(stderr, "tracking-sim did not start from %s\n", PARCEL_PROGRAM_DIR);
        return 1;
    }
    auto requests = RequestsFor(service.address(), numbers);
    if (soak)
        return Soak(requests);

    // Both clients live across the warm-up and all rounds, so the kept-alive one keeps a single
    // connection for the whole run.
    CurlClient keptAlive(false), fresh(true);
    // Warm-up: binding, connections, the service's threads.
    int failed = ThroughRoutine(requests, 50) + ThroughCurl(keptAlive, requests, 50) + ThroughCurl(fresh, requests, 50);

    std::vector<double> routine, curlKept, curlFresh; // microseconds per number
    for (int round = 0; round < kRounds; ++round) {
        // Every round runs the three sides in the same order. Failures add up across the warm-up
        // and all rounds.
        routine.push_back(bench::SecondsOf([&] { failed += ThroughRoutine(requests, numbers); }) * 1e6 / numbers);
        curlKept.push_back(bench::SecondsOf([&] { failed += ThroughCurl(keptAlive, requests, numbers); }) * 1e6 /
                           numbers);
        // Divides by kFreshNumbers, not `numbers`, so that all three figures are per number and
        // can be compared.
        curlFresh.push_back(bench::SecondsOf([&] { failed += ThroughCurl(fresh, requests, kFreshNumbers); }) * 1e6 /
                            kFreshNumbers);
    }
    double r = bench::Median(routine), k = bench::Median(curlKept), f = bench::Median(curlFresh);
    std::printf("%d numbers x 2 requests, median of %d rounds, one core\n", numbers, kRounds);
    std::printf("web page access routine:       %8.1f us per number\n", r);
    std::printf("libcurl, one kept-alive conn.: %8.1f us per number\n", k);
    std::printf("libcurl, fresh connections:    %8.1f us per number (%d numbers per round)\n", f, kFreshNumbers);
    std::printf("failed requests: %d\n", failed);
    std::printf("web_access vs fresh connections: ratio %.2f\n", r / f);
    // For example, routine 120 us against kept-alive 100 us gives 1.20, which is within the 1.3
    // target.
    std::printf("web_access: ratio %.2f (target %.1f)\n", r / k, kTarget);
    // Exits with 1 if any request failed, even when the ratio meets its target.
    return failed == 0 ? 0 : 1;
}
