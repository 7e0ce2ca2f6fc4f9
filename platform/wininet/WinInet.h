#pragma once

// Exports of the wininet stand-in module (wininet.dll in the program directory),
// with the constants and error codes of the internet functions. The program binds
// these by name at run time and never links against the module.

#include "platform/WinTypes.h"

namespace wininet {

using win::kFalse;
using win::kTrue;

// --- Access types of InternetOpenA ------------------------------------------------

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;
constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;

// --- Ports and services of InternetConnectA ----------------------------------------

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// --- Request flags of HttpOpenRequestA ---------------------------------------------

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;

// --- Query levels of HttpQueryInfoA ------------------------------------------------

constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD HTTP_QUERY_MODIFIER_FLAGS_MASK = 0xF0000000;

// --- Error codes, as the thread's last error --------------------------------------

using win::ERROR_INSUFFICIENT_BUFFER;
using win::ERROR_INVALID_HANDLE;
using win::ERROR_INVALID_PARAMETER;
using win::ERROR_NOT_ENOUGH_MEMORY;
using win::ERROR_SUCCESS;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

} // namespace wininet

// --- Exports ---------------------------------------------------------------------------

// Hidden visibility is the module's default; these seven are its only exports.
extern "C" {

// A session with the user agent and proxy (access type 1 direct, 3 through `proxy`); null on failure.
[[gnu::visibility("default")]] HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass,
                                                       DWORD flags);
// A connection to host and port (0: the scheme's default) for HTTP; nothing is sent yet.
[[gnu::visibility("default")]] HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName,
                                                          INTERNET_PORT serverPort, LPCSTR userName, LPCSTR password,
                                                          DWORD service, DWORD flags, DWORD_PTR context);
// A request with verb, object path and version; `flags` are the INTERNET_FLAG_ request flags.
[[gnu::visibility("default")]] HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName,
                                                          LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes,
                                                          DWORD flags, DWORD_PTR context);
// Sends the request with the CRLF-separated header block (length -1: NUL-terminated) and body,
// and returns once the final response's headers are in.
[[gnu::visibility("default")]] BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength,
                                                     LPVOID optional, DWORD optionalLength);
// Hands out at most `bytesToRead` body bytes; TRUE with 0 read at the end of the body.
[[gnu::visibility("default")]] BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead,
                                                     LPDWORD bytesRead);
// Writes the requested response information; ERROR_INSUFFICIENT_BUFFER with the size needed when it does not fit.
[[gnu::visibility("default")]] BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer,
                                                   LPDWORD bufferLength, LPDWORD index);
// Closes a handle and every handle opened under it; a call running on them in another thread ends.
[[gnu::visibility("default")]] BOOL InternetCloseHandle(HINTERNET handle);

} // extern "C"
