#include "WinInetApi.h"

#include "runtime/DynamicLibrary.h"
#include "support/TrackingSim.h"

namespace wininet_test {

const WinInetApi& Api() {
    static const WinInetApi api = [] {
        WinInetApi loaded;
        auto module = rt::LoadModule(testing_support::ProgramDirectory() + "/wininet.dll");
        if (!module.module) {
            loaded.loadError = module.error;
            return loaded;
        }
        auto bind = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(rt::FindSymbol(module.module, name));
            if (!entry)
                loaded.loadError += std::string(" missing ") + name;
        };
        bind(loaded.InternetOpenA, "InternetOpenA");
        bind(loaded.InternetConnectA, "InternetConnectA");
        bind(loaded.HttpOpenRequestA, "HttpOpenRequestA");
        bind(loaded.HttpSendRequestA, "HttpSendRequestA");
        bind(loaded.InternetReadFile, "InternetReadFile");
        bind(loaded.HttpQueryInfoA, "HttpQueryInfoA");
        bind(loaded.InternetCloseHandle, "InternetCloseHandle");
        auto kernel32 = rt::LoadModule(testing_support::ProgramDirectory() + "/kernel32.dll");
        if (kernel32.module)
            loaded.GetLastError = reinterpret_cast<DWORD (*)()>(rt::FindSymbol(kernel32.module, "GetLastError"));
        return loaded;
    }();
    return api;
}

RequestHandles::~RequestHandles() {
    for (HINTERNET handle : {request, connection, internet}) {
        if (handle)
            Api().InternetCloseHandle(handle);
    }
}

void OpenRequest(const RequestOptions& options, RequestHandles& handles) {
    const auto& api = Api();
    handles.internet = api.InternetOpenA(options.agent.c_str(), options.accessType, options.proxy.c_str(),
                                         options.proxyBypass.c_str(), 0);
    if (!handles.internet)
        return;
    handles.connection =
        api.InternetConnectA(handles.internet, options.host.c_str(), static_cast<INTERNET_PORT>(options.port), "", "",
                             INTERNET_SERVICE_HTTP, 0, 0);
    if (!handles.connection)
        return;
    handles.request = api.HttpOpenRequestA(handles.connection, options.verb.c_str(), options.path.c_str(), "HTTP/1.1",
                                           "", nullptr, options.flags, 0);
}

ReadResult ReadAll(HINTERNET request, DWORD chunk) {
    ReadResult result;
    std::string buffer(chunk, '\0');
    for (;;) {
        DWORD read = 0xFFFF;
        result.lastReadOk = Api().InternetReadFile(request, buffer.data(), chunk, &read) != 0;
        if (read > chunk)
            result.chunksWithinSize = false;
        if (read == 0 || read > chunk)
            return result;
        result.body.append(buffer.data(), read);
    }
}

std::string RawHeaders(HINTERNET request) {
    std::string buffer(65536, ' ');
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!Api().HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr))
        return "<failed>";
    return buffer.substr(0, length);
}

DWORD LastError() {
    // Without kernel32 the code cannot be read as a program reads it; no value could match this.
    return Api().GetLastError ? Api().GetLastError() : 0xDEADBEEF;
}

std::string WithHost(std::string text, int port) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    for (size_t at = text.find("{HOST}"); at != std::string::npos; at = text.find("{HOST}", at + host.size()))
        text.replace(at, 6, host);
    return text;
}

} // namespace wininet_test
