/*
 * Loads the library's exports once and wraps the calls that tests repeat: opening the session,
 * connection and request handles, draining a body, fetching the raw header block and filling in a
 * loopback host. RequestHandles closes whatever OpenRequest managed to open, even when a later
 * step failed.
 */
#include "WinInetApi.h"

namespace wininet_test {

const WinInetApi& Api() {
    // Built on first use and only once, even when several test threads call this at the same time.
    static const WinInetApi api;
    return api;
}

RequestHandles::~RequestHandles() {
    // Children are closed before their parent, and null entries left by a failed OpenRequest are
    // skipped.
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
        // Preset above any chunk size in use: if the call leaves it unwritten, 0xFFFF against a
        // chunk of 1024 ends the loop and clears chunksWithinSize.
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
    // The length goes in as the buffer size and comes back as the byte count, which trims the
    // unused spaces.
    if (!Api().HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr))
        return "<failed>";
    return buffer.substr(0, length);
}

std::string WithHost(std::string text, int port) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    for (size_t at = text.find("{HOST}"); at != std::string::npos; at = text.find("{HOST}", at + host.size()))
        text.replace(at, 6, host);
    return text;
}

} // namespace wininet_test
