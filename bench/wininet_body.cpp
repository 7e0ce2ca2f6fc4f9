// Reading a 10 MB body through the wininet stand-in in 1024-byte reads, as a program
// reads it, against libcurl alone writing it into a string; one server on one core.

#include "WinInetBenchSupport.h"

#include <curl/curl.h>
#include <httplib.h>

#include <thread>

namespace {

using namespace wininet_bench;

constexpr size_t kBodySize = 10 * 1024 * 1024;
constexpr int kRounds = 7;

size_t Append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

int main() {
    bench::PinToOneCore();
    Api api;
    if (!api.Load())
        return 1;

    std::string content(kBodySize, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(content, "application/octet-stream");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // The socket listens from the bind on; connections wait in its backlog until the loop accepts them.

    bool same = true;
    auto throughModule = [&] {
        same = same && api.Exchange("127.0.0.1", port, "GET", "/big", "Accept: */*") == content;
    };
    CURL* easy = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
    auto throughCurl = [&] {
        std::string body;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(easy);
        same = same && body == content;
    };
    auto [module, curl] = MedianSeconds(kRounds, throughModule, throughCurl);
    curl_easy_cleanup(easy);
    server.stop();
    serving.join();
    if (!same) {
        std::fprintf(stderr, "wininet_body: a body came back different\n");
        return 1;
    }
    std::printf("module: %.2f ms per 10 MB body; libcurl alone: %.2f ms\n", module * 1e3, curl * 1e3);
    std::printf("wininet_body: ratio %.2f (target 1.5)\n", module / curl);
    return 0;
}
