#pragma once

// The wininet stand-in module, loaded from the program directory as the program
// loads it, with its exports as typed pointers and small helpers for the tests.

#include "platform/wininet/WinInetTypes.h"

#include <string>
#include <string_view>

namespace wininet_test {

using namespace wininet;

struct WinInetApi {
    InternetOpenAFn InternetOpenA = nullptr;
    InternetConnectAFn InternetConnectA = nullptr;
    HttpOpenRequestAFn HttpOpenRequestA = nullptr;
    HttpSendRequestAFn HttpSendRequestA = nullptr;
    InternetReadFileFn InternetReadFile = nullptr;
    HttpQueryInfoAFn HttpQueryInfoA = nullptr;
    InternetCloseHandleFn InternetCloseHandle = nullptr;
    // kernel32's, where this module's last error can be read as a program would.
    DWORD (*GetLastError)() = nullptr;
    std::string loadError;
};

// Loaded once per process; loadError is empty when every export was found.
const WinInetApi& Api();

// The three handles of one request, closed in reverse order.
struct RequestHandles {
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    RequestHandles() = default;
    RequestHandles(const RequestHandles&) = delete;
    RequestHandles& operator=(const RequestHandles&) = delete;
    ~RequestHandles();
};

struct RequestOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string verb = "GET";
    std::string path = "/";
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    std::string agent = "test-agent";
    DWORD accessType = INTERNET_OPEN_TYPE_DIRECT;
    std::string proxy;
    std::string proxyBypass;
};

// Opens the internet handle, connection and request; a null handle means that step failed.
void OpenRequest(const RequestOptions& options, RequestHandles& handles);

struct ReadResult {
    std::string body;
    bool lastReadOk = false; // the result of the read that ended the loop
    bool chunksWithinSize = true;
};

// Reads until a read gives 0 bytes, `chunk` bytes at a time, as the program does.
ReadResult ReadAll(HINTERNET request, DWORD chunk = 1024);

// The raw header block of a request, or "<failed>".
std::string RawHeaders(HINTERNET request);

// The calling thread's last error as kernel32's GetLastError reports it.
DWORD LastError();

// Replaces every "{HOST}" with "127.0.0.1:port".
std::string WithHost(std::string text, int port);

} // namespace wininet_test
