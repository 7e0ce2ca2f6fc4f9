// Connections to a server.

#include "ModuleState.h"
#include "RequestHeaders.h"

using namespace wininet;

// ---- InternetConnectA ----
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD /*flags*/, DWORD_PTR /*context*/) {
    auto session = LookUp<InternetSession>(internet);
    if (!session)
        return nullptr;
    if (service != INTERNET_SERVICE_HTTP)
        return FailHandle(ERROR_INVALID_PARAMETER);
    // The name becomes part of a URL: anything that could change what that URL says is refused.
    if (!serverName || !IsValidHostName(serverName))
        return FailHandle(ERROR_INTERNET_INVALID_URL);
    std::string host = serverName;
    if (host.front() == '[')
        host = host.substr(1, host.size() - 2);
    auto connection = std::make_shared<InternetConnection>(std::move(session), std::move(host), serverPort,
                                                           userName ? userName : "", password ? password : "");
    HINTERNET handle = ModuleState::Instance().handles.Insert(std::move(connection), internet);
    return handle ? handle : FailHandle(ERROR_NOT_ENOUGH_MEMORY);
}
