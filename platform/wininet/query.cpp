// Response information.

#include "HttpRequest.h"
#include "ModuleState.h"

using namespace wininet;

// ---- HttpQueryInfoA ----
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD /*index*/) {
    // A null length is refused with ERROR_INVALID_PARAMETER before the handle is looked up, and
    // the index argument is ignored.
    if (!bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    auto target = LookUp<HttpRequest>(request);
    if (!target)
        return kFalse;
    return target->QueryInfo(infoLevel, buffer, *bufferLength);
}
