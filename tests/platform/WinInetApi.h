#pragma once

// The wininet stand-in's exports, bound once for its tests, and small helpers that
// make the calls a program makes.

#include "Kernel32Api.h"
#include "PlatformModule.h"
#include "platform/wininet/WinInet.h"

#include <string>

namespace wininet_test {

using namespace wininet;
using platform_testing::PlatformModule;

struct WinInetApi {
    PlatformModule module{"wininet.dll"};
    decltype(&::InternetOpenA) InternetOpenA = module.Get<decltype(&::InternetOpenA)>("InternetOpenA");
    decltype(&::InternetConnectA) InternetConnectA = module.Get<decltype(&::InternetConnectA)>("InternetConnectA");
    decltype(&::HttpOpenRequestA) HttpOpenRequestA = module.Get<decltype(&::HttpOpenRequestA)>("HttpOpenRequestA");
    decltype(&::HttpSendRequestA) HttpSendRequestA = module.Get<decltype(&::HttpSendRequestA)>("HttpSendRequestA");
    decltype(&::InternetReadFile) InternetReadFile = module.Get<decltype(&::InternetReadFile)>("InternetReadFile");
    decltype(&::HttpQueryInfoA) HttpQueryInfoA = module.Get<decltype(&::HttpQueryInfoA)>("HttpQueryInfoA");
    decltype(&::InternetCloseHandle) InternetCloseHandle =
        module.Get<decltype(&::InternetCloseHandle)>("InternetCloseHandle");
};

// Loaded once per test program.
const WinInetApi& Api();

// The calling thread's last error, read through kernel32 as a program reads it.
inline DWORD LastError() { return platform_testing::Kernel32Api::Instance().GetLastError(); }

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

// Replaces every "{HOST}" with "127.0.0.1:port".
std::string WithHost(std::string text, int port);

} // namespace wininet_test
