/*
 * Declares, for callers outside the module, the types, flag values and error codes of the internet
 * functions with their Windows widths, plus the seven C exports and a typed pointer alias for
 * each. A caller that loads the module at run time casts each looked-up symbol to its *Fn alias.
 * Each alias is taken through decltype from the declaration here, so changing an export's
 * declaration changes its alias with it.
 */
#pragma once

// The Windows types, constants and error codes of the internet functions this
// module exports, with the widths they have on Windows (DWORD is 32 bits).

#include <cstdint>

namespace wininet {

using BOOL = int32_t;
using DWORD = uint32_t;
using DWORD_PTR = uintptr_t;
using INTERNET_PORT = uint16_t;
using LPCSTR = const char*;
using LPVOID = void*;
using LPDWORD = DWORD*;
// An opaque handle: a small non-zero value from the module's handle table.
using HINTERNET = void*;

// The BOOL results; the failure helpers in LastError.h answer kFalse after recording the last
// error.
constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

// --- Access types of InternetOpenA ------------------------------------------------

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
// Values of InternetOpenA's accessType argument; the proxy itself comes from the proxy and bypass
// texts read by ParseProxySettings.
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;
// A bit of InternetOpenA's flags argument, not an access type.
constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;

// --- Ports and services of InternetConnectA ----------------------------------------

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
// Port 0 stands for the scheme's default, and RequestUrl leaves both 0 and the default port out of
// the URL.
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// --- Request flags of HttpOpenRequestA ---------------------------------------------

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
// Bits that may be ORed together in HttpOpenRequestA's flags.
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
// Requests with this bit take transfers from the pool kept apart from the cookie store.
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;

// --- Query levels of HttpQueryInfoA ------------------------------------------------

constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
// The low bits of infoLevel select the level and the top nibble holds modifiers. For example, 19 |
// 0x20000000 = 0x20000013 asks for the status code as a number, and masking off 0xF0000000 leaves
// 19.
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD HTTP_QUERY_MODIFIER_FLAGS_MASK = 0xF0000000;

// --- Error codes, as the thread's last error --------------------------------------

constexpr DWORD ERROR_SUCCESS = 0;
// These codes are recorded as the calling thread's last error through SetLastError. LookUp records
// 6 for a handle that is not open and 12018 for a handle of the wrong kind.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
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

// --- The exports, as a caller declares them ------------------------------------------

// The module is built with hidden visibility; these are its only exports.
extern "C" {
// Each handle argument is resolved with LookUp for one kind of object, so passing a connection
// where a request is expected fails with ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
[[gnu::visibility("default")]] wininet::HINTERNET InternetOpenA(wininet::LPCSTR agent, wininet::DWORD accessType,
                                                                wininet::LPCSTR proxy, wininet::LPCSTR proxyBypass,
                                                                wininet::DWORD flags);
[[gnu::visibility("default")]] wininet::HINTERNET
InternetConnectA(wininet::HINTERNET internet, wininet::LPCSTR serverName, wininet::INTERNET_PORT serverPort,
                 wininet::LPCSTR userName, wininet::LPCSTR password, wininet::DWORD service, wininet::DWORD flags,
                 wininet::DWORD_PTR context);
[[gnu::visibility("default")]] wininet::HINTERNET HttpOpenRequestA(wininet::HINTERNET connection, wininet::LPCSTR verb,
                                                                   wininet::LPCSTR objectName, wininet::LPCSTR version,
                                                                   wininet::LPCSTR referrer,
                                                                   wininet::LPCSTR* acceptTypes, wininet::DWORD flags,
                                                                   wininet::DWORD_PTR context);
[[gnu::visibility("default")]] wininet::BOOL HttpSendRequestA(wininet::HINTERNET request, wininet::LPCSTR headers,
                                                              wininet::DWORD headersLength, wininet::LPVOID optional,
                                                              wininet::DWORD optionalLength);
[[gnu::visibility("default")]] wininet::BOOL InternetReadFile(wininet::HINTERNET file, wininet::LPVOID buffer,
                                                              wininet::DWORD bytesToRead, wininet::LPDWORD bytesRead);
[[gnu::visibility("default")]] wininet::BOOL HttpQueryInfoA(wininet::HINTERNET request, wininet::DWORD infoLevel,
                                                            wininet::LPVOID buffer, wininet::LPDWORD bufferLength,
                                                            wininet::LPDWORD index);
[[gnu::visibility("default")]] wininet::BOOL InternetCloseHandle(wininet::HINTERNET handle);
}

namespace wininet {

// Typed pointers for callers that bind the exports by name.
using InternetOpenAFn = decltype(&::InternetOpenA);
using InternetConnectAFn = decltype(&::InternetConnectA);
using HttpOpenRequestAFn = decltype(&::HttpOpenRequestA);
using HttpSendRequestAFn = decltype(&::HttpSendRequestA);
using InternetReadFileFn = decltype(&::InternetReadFile);
using HttpQueryInfoAFn = decltype(&::HttpQueryInfoA);
using InternetCloseHandleFn = decltype(&::InternetCloseHandle);

} // namespace wininet
