/*
 * Binds seven wininet entry points from the wininet.dll in the program directory through the
 * runtime's module loader, then drives whole HTTP exchanges through them. Exchange calls the bound
 * pointers directly, so Load must have returned true first. MedianSeconds times any two bodies,
 * typically an exchange and a reference, round by round.
 */
#pragma once

// Shared pieces of the wininet benchmarks: the module loaded from the program
// directory, medians of rounds.

#include "BenchBasics.h"

#include "platform/wininet/WinInet.h"
#include "runtime/DynamicLibrary.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace wininet_bench {

using namespace wininet;

struct Api {
    decltype(&::InternetOpenA) InternetOpenA = nullptr;
    decltype(&::InternetConnectA) InternetConnectA = nullptr;
    decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
    decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;

    bool Load() {
        auto module = rt::LoadModule(std::string(PARCEL_PROGRAM_DIR) + "/wininet.dll");
        // A module that fails to load leaves every pointer null and prints the loader's reason.
        if (!module.module) {
            std::fprintf(stderr, "%s\n", module.error.c_str());
            return false;
        }
        // The cast target is the field's own pointer type, deduced from the entry, so one lambda
        // serves all seven.
        auto bind = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(rt::FindSymbol(module.module, name));
            return entry != nullptr;
        };
        // && stops at the first missing export, so the entries after it stay null and Load reports
        // false.
        return bind(InternetOpenA, "InternetOpenA") && bind(InternetConnectA, "InternetConnectA") &&
               bind(HttpOpenRequestA, "HttpOpenRequestA") && bind(HttpSendRequestA, "HttpSendRequestA") &&
               bind(InternetReadFile, "InternetReadFile") && bind(HttpQueryInfoA, "HttpQueryInfoA") &&
               bind(InternetCloseHandle, "InternetCloseHandle");
    }

    // One exchange in the order a program makes it: open, connect, open request, send, read the
    // body in 1024-byte chunks, query the raw headers into 5000 bytes, close all three.
    std::string Exchange(const char* host, int port, const char* verb, const std::string& path,
                         const std::string& headers) const {
        std::string body;
        HINTERNET internet = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
        HINTERNET connection =
            InternetConnectA(internet, host, static_cast<INTERNET_PORT>(port), "", "", INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET request = HttpOpenRequestA(
            connection, verb, path.c_str(), "HTTP/1.1", "", nullptr,
            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, 0);
        HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0);
        char buffer[1024];
        DWORD read = 0;
        // Each chunk appends only the bytes actually read; the loop ends on the first read that
        // yields none, the end of the body.
        do {
            read = 0;
            InternetReadFile(request, buffer, sizeof buffer, &read);
            body.append(buffer, read);
        } while (read != 0);
        // The headers are queried as part of the measured work but not returned; length goes in as
        // the buffer size and comes back as the length written.
        std::string raw(5000, ' ');
        DWORD length = 5000;
        HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr);
        // Handles close innermost first: request, then connection, then session.
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
        InternetCloseHandle(internet);
        return body;
    }
};

// Median seconds of `rounds` runs of each side, run alternately so drift hits both alike.
inline std::pair<double, double> MedianSeconds(int rounds, const std::function<void()>& measured,
                                               const std::function<void()>& reference) {
    std::vector<double> a, b;
    // Each round times the measured body and then the reference, so slow periods fall on both.
    for (int i = 0; i < rounds; ++i) {
        a.push_back(bench::SecondsOf(measured));
        b.push_back(bench::SecondsOf(reference));
    }
    return {bench::Median(a), bench::Median(b)};
}

} // namespace wininet_bench
