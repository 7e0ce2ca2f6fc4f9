// Reading a response body.

#include "HttpRequest.h"
#include "ModuleState.h"

using namespace wininet;

// ---- InternetReadFile ----
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
    if (!bytesRead)
        return Fail(ERROR_INVALID_PARAMETER);
    *bytesRead = 0;
    // A null buffer is allowed only for a zero-byte read.
    if (!buffer && bytesToRead != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    auto request = LookUp<HttpRequest>(file);
    if (!request)
        return kFalse;
    return request->Read(buffer, bytesToRead, *bytesRead);
}
