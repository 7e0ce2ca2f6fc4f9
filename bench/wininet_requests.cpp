// The tracking tool's two requests per number through the wininet stand-in (fresh
// handles for every request, as the program opens them) against a plain libcurl loop on
// one kept-alive connection, both against the stand-in service on one core.

#include "WinInetBenchSupport.h"

#include <curl/curl.h>

#include <string>

namespace {

using namespace wininet_bench;

// Each run of a lambda sends two requests for each of these numbers, 4000 requests in all, which
// is the divisor used for the per-request times at the end.
constexpr int kNumbers = 2000;
constexpr int kRounds = 5;

// The base exceeds the int range, so the literal is a long long and i is widened before the
// addition; i = 5 gives "7700000005".
std::string Number(int i) { return std::to_string(7'700'000'000 + i); }

// Joins the headers with CRLF and leaves no trailing CRLF; the Referer is the full URL of the
// request that carries it.
std::string Headers(const std::string& url) {
    return "Accept: */*\r\nReferer: " + url +
           "\r\nAccept-Language: zh-cn\r\nContent-Type: "
           "application/x-www-form-urlencoded";
}

// libcurl write callback: appends each chunk of size * count bytes and returns that same count,
// because any other count makes libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

int main() {
    bench::PinToOneCore();
    bench::StandInService service;
    Api api;
    if (service.port() == 0 || !api.Load()) {
        std::fprintf(stderr, "wininet_requests: cannot start the service or load the module\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(service.port());
    const std::string tracePrefix = "/query?type=sim1&postid=";
    const std::string traceTail = "&id=1&valicode=&temp=0.7630582647398114";
    // Both totals add up over every call of their lambda and are never reset, so the check at the
    // end compares sums taken over all rounds.
    size_t moduleBytes = 0, curlBytes = 0;

    auto throughModule = [&] {
        for (int i = 0; i < kNumbers; ++i) {
            std::string recognition = "/autonumber/autoComNum?text=" + Number(i);
            std::string trace = tracePrefix + Number(i) + traceTail;
            moduleBytes +=
                api.Exchange("127.0.0.1", service.port(), "POST", recognition, Headers(base + recognition)).size();
            moduleBytes += api.Exchange("127.0.0.1", service.port(), "GET", trace, Headers(base + trace)).size();
        }
    };

    // Reusing one easy handle for every request lets libcurl keep its connection to the service
    // open between requests, which is the kept-alive side of the comparison.
    CURL* easy = curl_easy_init();
    std::string body;
    auto throughCurl = [&] {
        for (int i = 0; i < kNumbers; ++i) {
            for (bool post : {true, false}) {
                std::string path =
                    post ? "/autonumber/autoComNum?text=" + Number(i) : tracePrefix + Number(i) + traceTail;
                std::string url = base + path;
                // The header list is rebuilt for each request and freed only after
                // curl_easy_perform, since libcurl keeps using the list it was given rather than a
                // copy.
                curl_slist* headers = nullptr;
                headers = curl_slist_append(headers, "Accept: */*");
                headers = curl_slist_append(headers, ("Referer: " + url).c_str());
                headers = curl_slist_append(headers, "Accept-Language: zh-cn");
                headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
                // Cleared before each transfer because Append only appends.
                body.clear();
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(easy, CURLOPT_USERAGENT, "bench");
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
                // Sends a POST with an empty body of explicit size 0; the GET branch must switch
                // the reused handle back with CURLOPT_HTTPGET, or every later request would stay a
                // POST.
                if (post) {
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
                } else {
                    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                }
                curl_easy_perform(easy);
                curl_slist_free_all(headers);
                curlBytes += body.size();
            }
        }
    };

    auto [module, curl] = MedianSeconds(kRounds, throughModule, throughCurl);
    curl_easy_cleanup(easy);
    // A total of zero is rejected too, so a run where both paths got nothing back does not pass as
    // equal.
    if (moduleBytes != curlBytes || moduleBytes == 0) {
        std::fprintf(stderr, "wininet_requests: bodies differ (%zu vs %zu bytes)\n", moduleBytes, curlBytes);
        return 1;
    }
    // Divides each timed value by the 2 * kNumbers requests that one run of a lambda sends: 0.4 s
    // gives 0.4e6 / 4000 = 100 us per request.
    std::printf("module: %.1f us per request; libcurl alone, one connection: %.1f us per request\n",
                module * 1e6 / (2 * kNumbers), curl * 1e6 / (2 * kNumbers));
    std::printf("wininet_requests: ratio %.2f (target 1.3)\n", module / curl);
    return 0;
}
