// The tracking tool's two requests per number through the wininet stand-in (fresh
// handles for every request, as the program opens them) against a plain libcurl loop on
// one kept-alive connection, both against the stand-in service on one core.

#include "WinInetBenchSupport.h"

#include <curl/curl.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace {

using namespace wininet_bench;

constexpr int kNumbers = 2000;
constexpr int kRounds = 5;

struct Service {
    pid_t pid = -1;
    int port = 0;

    bool Start() {
        std::string program = ProgramDirectory() + "/tracking-sim";
        int output[2];
        if (::pipe(output) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        char* argv[] = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
        int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        char line[128] = {};
        ssize_t n = spawned == 0 ? ::read(output[0], line, sizeof line - 1) : -1;
        ::close(output[0]);
        const char* prefix = "listening on 127.0.0.1:";
        if (n > 0 && std::strncmp(line, prefix, std::strlen(prefix)) == 0)
            port = std::atoi(line + std::strlen(prefix));
        return port > 0;
    }
    ~Service() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

std::string Number(int i) {
    return std::to_string(7'700'000'000 + i);
}

std::string Headers(const std::string& url) {
    return "Accept: */*\r\nReferer: " + url +
           "\r\nAccept-Language: zh-cn\r\nContent-Type: "
           "application/x-www-form-urlencoded";
}

size_t Append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

int main() {
    PinToOneCore();
    Service service;
    Api api;
    if (!service.Start() || !api.Load()) {
        std::fprintf(stderr, "wininet_requests: cannot start the service or load the module\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(service.port);
    const std::string tracePrefix = "/query?type=sim1&postid=";
    const std::string traceTail = "&id=1&valicode=&temp=0.7630582647398114";
    size_t moduleBytes = 0, curlBytes = 0;

    auto throughModule = [&] {
        for (int i = 0; i < kNumbers; ++i) {
            std::string recognition = "/autonumber/autoComNum?text=" + Number(i);
            std::string trace = tracePrefix + Number(i) + traceTail;
            moduleBytes +=
                api.Exchange("127.0.0.1", service.port, "POST", recognition, Headers(base + recognition)).size();
            moduleBytes += api.Exchange("127.0.0.1", service.port, "GET", trace, Headers(base + trace)).size();
        }
    };

    CURL* easy = curl_easy_init();
    std::string body;
    auto throughCurl = [&] {
        for (int i = 0; i < kNumbers; ++i) {
            for (bool post : {true, false}) {
                std::string path =
                    post ? "/autonumber/autoComNum?text=" + Number(i) : tracePrefix + Number(i) + traceTail;
                std::string url = base + path;
                curl_slist* headers = nullptr;
                headers = curl_slist_append(headers, "Accept: */*");
                headers = curl_slist_append(headers, ("Referer: " + url).c_str());
                headers = curl_slist_append(headers, "Accept-Language: zh-cn");
                headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
                body.clear();
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(easy, CURLOPT_USERAGENT, "bench");
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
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
    if (moduleBytes != curlBytes || moduleBytes == 0) {
        std::fprintf(stderr, "wininet_requests: bodies differ (%zu vs %zu bytes)\n", moduleBytes, curlBytes);
        return 1;
    }
    std::printf("module: %.1f us per request; libcurl alone, one connection: %.1f us per request\n",
                module * 1e6 / (2 * kNumbers), curl * 1e6 / (2 * kNumbers));
    std::printf("wininet_requests: ratio %.2f (target 1.3)\n", module / curl);
    return 0;
}
