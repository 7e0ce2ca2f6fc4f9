// Internet sessions and the closing of every kind of handle.

#include "ModuleState.h"

namespace wininet {
namespace {

// The proxy of a new session by its access type; false for an access type or proxy that cannot be used.
bool SessionProxy(DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, ProxySettings& settings) {
    switch (accessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
    case INTERNET_OPEN_TYPE_PRECONFIG:
    case INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY:
        // There is no system-wide proxy setting to take over here: these connect directly.
        return true;
    case INTERNET_OPEN_TYPE_PROXY:
        settings = ParseProxySettings(proxy ? proxy : "", proxyBypass ? proxyBypass : "");
        return !settings.empty();
    default:
        return false;
    }
}

} // namespace
} // namespace wininet

using namespace wininet;

// ---- InternetOpenA ----
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) {
    // Only the synchronous mode exists here.
    if (flags & INTERNET_FLAG_ASYNC)
        return FailHandle(ERROR_INVALID_PARAMETER);
    ProxySettings settings;
    if (!SessionProxy(accessType, proxy, proxyBypass, settings))
        return FailHandle(ERROR_INVALID_PARAMETER);
    auto session = std::make_shared<InternetSession>(agent ? agent : "", std::move(settings));
    HINTERNET handle = ModuleState::Instance().handles.Insert(std::move(session), nullptr);
    return handle ? handle : FailHandle(ERROR_NOT_ENOUGH_MEMORY);
}

// ---- InternetCloseHandle ----
BOOL InternetCloseHandle(HINTERNET handle) {
    auto closed = ModuleState::Instance().handles.Remove(handle);
    if (closed.empty())
        return Fail(ERROR_INVALID_HANDLE);
    // A call still running on one of these handles in another thread ends now; the objects
    // go when the last such call returns.
    for (auto& object : closed)
        object->Cancel();
    return kTrue;
}
