// Opening and sending HTTP requests.

#include "HttpRequest.h"
#include "ModuleState.h"
#include "RequestHeaders.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace wininet {
namespace {

// The verb must be an HTTP token: non-empty and made only of letters, digits and these symbols, so
// a verb with a space or line break is refused.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) ||
               std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string JoinAcceptTypes(LPCSTR* acceptTypes) {
    std::string joined;
    for (LPCSTR* type = acceptTypes; type && *type; ++type) {
        if (!**type)
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += *type;
    }
    return joined;
}

} // namespace
} // namespace wininet

using namespace wininet;

// ---- HttpOpenRequestA ----
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR /*context*/) {
    auto connected = LookUp<InternetConnection>(connection);
    if (!connected)
        return nullptr;
    RequestSettings settings;
    // A null or empty verb means GET.
    settings.verb = verb && *verb ? verb : "GET";
    std::string_view versionText = version ? version : "";
    if (!IsToken(settings.verb) || !(versionText.empty() || versionText == "HTTP/1.1" || versionText == "HTTP/1.0"))
        return FailHandle(ERROR_INVALID_PARAMETER);
    // A missing version counts as HTTP/1.1, since only "HTTP/1.0" sets http10.
    settings.http10 = versionText == "HTTP/1.0";
    settings.target = RequestTarget(objectName ? objectName : "");
    settings.referrer = referrer ? referrer : "";
    settings.acceptTypes = JoinAcceptTypes(acceptTypes);
    settings.flags = flags;

    auto& state = ModuleState::Instance();
    // The argument is false only when INTERNET_FLAG_NO_COOKIES is set; the request then gets both
    // this transfer and state.transfers.
    auto transfer = state.transfers.Acquire(!(flags & INTERNET_FLAG_NO_COOKIES));
    if (!transfer)
        return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
    auto request =
        std::make_shared<HttpRequest>(std::move(connected), std::move(settings), state.transfers, std::move(transfer));
    // The connection handle is given as the parent, as the session is for a connection.
    HINTERNET handle = state.handles.Insert(std::move(request), connection);
    return handle ? handle : FailHandle(ERROR_NOT_ENOUGH_MEMORY);
}

// ---- HttpSendRequestA ----
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
    // A headers length of this value means the headers end at a NUL and are measured.
    constexpr DWORD kNulTerminated = static_cast<DWORD>(-1);
    auto target = LookUp<HttpRequest>(request);
    if (!target)
        return kFalse;
    // Null headers pass with length 0 or kNulTerminated, null optional data only with 0; each then
    // stays an empty view.
    if ((!headers && headersLength != 0 && headersLength != kNulTerminated) || (!optional && optionalLength != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string_view block;
    if (headers)
        block = headersLength == kNulTerminated ? std::string_view(headers) : std::string_view(headers, headersLength);
    std::string_view body;
    if (optional)
        body = std::string_view(static_cast<const char*>(optional), optionalLength);
    return target->Send(block, body);
}
