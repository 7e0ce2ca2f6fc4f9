/*
 * Gives each declared DLL command a fixed number, pairs it by that number with a library and an
 * export name, and wraps it in a typed inline function. Every wrapper goes through Bound, which
 * hands the number and the exact function-pointer type to rt::CallDllCommand and calls the pointer
 * it returns with the wrapper's arguments unchanged. The enumerator, its two table entries and its
 * wrapper must stay in step.
 */
#pragma once

// The program's DLL commands: the declarations that go into its program
// description (library and export names exactly as declared, numbered by
// position), one function type per declaration, and typed wrappers that call
// through CallDllCommand, binding on first use.
//
// Two declarations name HttpSendRequestA: they differ in how the optional data is
// passed (a text or an address) and are bound separately.
//
// The check made after every DLL command call on 32-bit Windows (the stack pointer
// compared with its value before the call, runtime error 6 when they differ) has
// nothing to observe here: on x86-64 there is one calling convention, the caller
// owns the stack, and each call goes through the declaration's exact function type,
// so the compiler balances every call. A wrong declaration shows up as a type
// error at build time rather than as a stack mismatch at run time.

#include "platform/WinTypes.h"
#include "runtime/Gates.h"

#include <cstdint>
#include <iterator>

namespace app {

// Values are positions in both name tables and the numbers handed to the runtime, so add new
// commands at the end; renumbering changes which library and export every later number selects.
enum class DllCommand : int32_t {
    CreateThread = 0,
    CoInitialize = 1,
    InternetOpenA = 2,
    InternetCloseHandle = 3,
    InternetConnectA = 4,
    HttpOpenRequestA = 5,
    HttpSendRequestWithText = 6,
    HttpSendRequestWithData = 7,
    InternetReadFile = 8,
    HttpQueryInfoA = 9,
    MultiByteToWideChar = 10,
    WideCharToMultiByte = 11,
    CoUninitialize = 12,
    GetExitCodeThread = 13,
    TerminateThread = 14,
    GetLastError = 15,
};

// Must be one past the last enumerator; both tables are declared with this size, so an extra
// initializer fails to compile while a missing one leaves a null name.
constexpr int32_t kDllCommandCount = 16;
constexpr int32_t DllCommandNumber(DllCommand command) { return static_cast<int32_t>(command); }

// Library file names as declared; the empty name means the system library list.
inline constexpr const char* kDllLibraryNames[kDllCommandCount] = {
    "",             // 0
    "ole32.dll",    // 1
    "wininet.dll",  // 2
    "wininet.dll",  // 3
    "wininet.dll",  // 4
    "wininet.dll",  // 5
    "wininet.dll",  // 6
    "wininet.dll",  // 7
    "wininet.dll",  // 8
    "wininet.dll",  // 9
    "",             // 10
    "kernel32.dll", // 11
    "ole32.dll",    // 12
    "kernel32",     // 13
    "Kernel32.dll", // 14
    "kernel32.dll", // 15
};

// Export names as declared.
inline constexpr const char* kDllExportNames[kDllCommandCount] = {
    "CreateThread",        // 0
    "CoInitialize",        // 1
    "InternetOpenA",       // 2
    "InternetCloseHandle", // 3
    "InternetConnectA",    // 4
    "HttpOpenRequestA",    // 5
    "HttpSendRequestA",    // 6
    "HttpSendRequestA",    // 7
    "InternetReadFile",    // 8
    "HttpQueryInfoA",      // 9
    "MultiByteToWideChar", // 10
    "WideCharToMultiByte", // 11
    "CoUninitialize",      // 12
    "GetExitCodeThread",   // 13
    "TerminateThread",     // 14
    "GetLastError",        // 15
};

static_assert(std::size(kDllLibraryNames) == kDllCommandCount && std::size(kDllExportNames) == kDllCommandCount);

namespace dll {

// --- Function types, one per declaration -----------------------------------------------

using CreateThreadFn = HANDLE (*)(SECURITY_ATTRIBUTES* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
using CoInitializeFn = HRESULT (*)(LPVOID reserved);
using InternetOpenAFn = HINTERNET (*)(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
using InternetCloseHandleFn = BOOL (*)(HINTERNET handle);
using InternetConnectAFn = HINTERNET (*)(HINTERNET internet, LPCSTR server, INTERNET_PORT port, LPCSTR userName,
                                         LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);
using HttpOpenRequestAFn = HINTERNET (*)(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                                         LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
using HttpSendRequestWithTextFn = BOOL (*)(HINTERNET request, LPCSTR headers, DWORD headersLength, LPCSTR optionalText,
                                           DWORD optionalLength);
using HttpSendRequestWithDataFn = BOOL (*)(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optionalData,
                                           DWORD optionalLength);
using InternetReadFileFn = BOOL (*)(HINTERNET handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
using HttpQueryInfoAFn = BOOL (*)(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                                  LPDWORD index);
using MultiByteToWideCharFn = int (*)(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR output,
                                      int outputSize);
using WideCharToMultiByteFn = int (*)(UINT codePage, DWORD flags, LPCWSTR text, int textLength, LPSTR output,
                                      int outputSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);
using CoUninitializeFn = void (*)();
using GetExitCodeThreadFn = BOOL (*)(HANDLE thread, LPDWORD exitCode);
using TerminateThreadFn = BOOL (*)(HANDLE thread, DWORD exitCode);
using GetLastErrorFn = DWORD (*)();

// --- Calls ------------------------------------------------------------------------------

template <class Fn> Fn Bound(DllCommand command) { return rt::CallDllCommand<Fn>(DllCommandNumber(command)); }

// The new thread starts in `start` with `parameter`; a null return means no thread was created,
// and the returned handle stays open until the caller closes it.
inline HANDLE CreateThread(SECURITY_ATTRIBUTES* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    return Bound<CreateThreadFn>(DllCommand::CreateThread)(security, stackSize, start, parameter, creationFlags,
                                                           threadId);
}
// Each successful call, including one reporting the thread was already initialized, needs its own
// CoUninitialize on that same thread.
inline HRESULT CoInitialize(LPVOID reserved) { return Bound<CoInitializeFn>(DllCommand::CoInitialize)(reserved); }
inline HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) {
    return Bound<InternetOpenAFn>(DllCommand::InternetOpenA)(agent, accessType, proxy, proxyBypass, flags);
}
// Closes session, connection or request handles; closing a request handle makes a send or read
// blocked on it fail, which cuts a request in flight short.
inline BOOL InternetCloseHandle(HINTERNET handle) {
    return Bound<InternetCloseHandleFn>(DllCommand::InternetCloseHandle)(handle);
}
// Makes a connection handle for one server and port; for HTTP it does not contact the server yet.
inline HINTERNET InternetConnectA(HINTERNET internet, LPCSTR server, INTERNET_PORT port, LPCSTR userName,
                                  LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
    return Bound<InternetConnectAFn>(DllCommand::InternetConnectA)(internet, server, port, userName, password, service,
                                                                   flags, context);
}
// objectName is the path with its query string; acceptTypes, when not null, must be a
// null-terminated array of strings.
inline HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                                  LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
    return Bound<HttpOpenRequestAFn>(DllCommand::HttpOpenRequestA)(connection, verb, objectName, version, referrer,
                                                                   acceptTypes, flags, context);
}
// Sends the request with the text as its body, length in bytes; a headersLength of -1 as DWORD
// means the headers are NUL-terminated.
inline BOOL HttpSendRequestWithText(HINTERNET request, LPCSTR headers, DWORD headersLength, LPCSTR optionalText,
                                    DWORD optionalLength) {
    return Bound<HttpSendRequestWithTextFn>(DllCommand::HttpSendRequestWithText)(request, headers, headersLength,
                                                                                 optionalText, optionalLength);
}
// The same send with the body given as an address, for a body that is not NUL-terminated text.
inline BOOL HttpSendRequestWithData(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optionalData,
                                    DWORD optionalLength) {
    return Bound<HttpSendRequestWithDataFn>(DllCommand::HttpSendRequestWithData)(request, headers, headersLength,
                                                                                 optionalData, optionalLength);
}
// A TRUE return with bytesRead 0 means the body is finished, so readers loop until then.
inline BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
    return Bound<InternetReadFileFn>(DllCommand::InternetReadFile)(handle, buffer, bytesToRead, bytesRead);
}
// bufferLength holds the buffer's size in bytes on entry; when it is too small the call fails and
// bufferLength reports the size needed.
inline BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) {
    return Bound<HttpQueryInfoAFn>(DllCommand::HttpQueryInfoA)(request, infoLevel, buffer, bufferLength, index);
}
// With outputSize 0 it writes nothing and returns the wide characters needed; a textLength of -1
// counts the terminating NUL too.
inline int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR output, int outputSize) {
    return Bound<MultiByteToWideCharFn>(DllCommand::MultiByteToWideChar)(codePage, flags, text, textLength, output,
                                                                         outputSize);
}
// With outputSize 0 it returns the bytes needed; defaultChar and usedDefaultChar must be null when
// codePage is UTF-8.
inline int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength, LPSTR output, int outputSize,
                               LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    return Bound<WideCharToMultiByteFn>(DllCommand::WideCharToMultiByte)(codePage, flags, text, textLength, output,
                                                                         outputSize, defaultChar, usedDefaultChar);
}
inline void CoUninitialize() { Bound<CoUninitializeFn>(DllCommand::CoUninitialize)(); }
// While the thread runs the stored code is STILL_ACTIVE, so a thread returning that value looks as
// if it were still running.
inline BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    return Bound<GetExitCodeThreadFn>(DllCommand::GetExitCodeThread)(thread, exitCode);
}
// The handle needs THREAD_TERMINATE access; exitCode becomes what GetExitCodeThread reports
// afterwards.
inline BOOL TerminateThread(HANDLE thread, DWORD exitCode) {
    return Bound<TerminateThreadFn>(DllCommand::TerminateThread)(thread, exitCode);
}
// Reads the calling thread's last error, so it describes a failed call only when read on that
// thread before anything else sets it.
inline DWORD GetLastError() { return Bound<GetLastErrorFn>(DllCommand::GetLastError)(); }

} // namespace dll
} // namespace app
