#include "UrlParts.h"

#include "TextBetween.h"

#include <string>

namespace app {

namespace call = rt::call;

namespace {

constexpr const char kHttp[] = "http://";
constexpr const char kHttps[] = "https://";

// The 1-based position where the host starts: after the scheme UrlHost took it from.
int32_t HostSearchStart(const char* url) {
    rt::Text lower = call::ToLower(url);
    if (call::TextLeft(lower, 8).view() == kHttps)
        return 9;
    int32_t scheme = call::FindText(lower, kHttp);
    return scheme == -1 ? 1 : scheme + 7;
}

// The 1-based position where a host's port separator is looked for: after the "]" of a
// bracketed IPv6 address, else from the start.
int32_t PortSearchStart(const rt::Text& host) {
    if (call::TextLeft(host, 1).view() != "[")
        return 1;
    int32_t close = call::FindText(host, "]");
    return close == -1 ? call::TextLength(host) + 1 : close + 1;
}

} // namespace

rt::Text UrlHost(const call::TextArg& url, bool keepPort) {
    std::string lower = call::ToLower(url).str();
    if (call::TextRight(lower, 1).view() != "/")
        lower += '/';

    rt::Text host;
    if (call::TextLeft(lower, 8).view() == kHttps) {
        host = TextBetween(lower, kHttps, "/");
    } else {
        if (call::FindText(lower, kHttp) == -1)
            lower.insert(0, kHttp);
        host = TextBetween(lower, kHttp, "/");
    }

    if (!keepPort) {
        // A bracketed IPv6 address holds colons of its own: the port follows its "]".
        int32_t colon = call::FindText(host, ":", PortSearchStart(host));
        if (colon != -1)
            host = call::TextLeft(host, colon - 1);
    }
    return host;
}

int32_t UrlPort(const call::TextArg& url) {
    rt::Text host = UrlHost(url, true);
    int32_t colon = call::FindTextBackward(host, ":");
    if (colon != -1 && colon >= PortSearchStart(host))
        return call::ToInteger(call::TextRight(host, call::TextLength(host) - colon));
    return call::ToLower(call::TextLeft(url, 5)).view() == "https" ? 443 : 80;
}

rt::Text UrlPath(const call::TextArg& url) {
    const char* text = url.triplet().text();
    rt::Text host = UrlHost(text);
    // The host is looked for after the scheme, so a host that also spells part of the
    // scheme ("t", "http") is not found inside "http://".
    int32_t hostAt = call::FindText(text, host, HostSearchStart(text), true);
    int32_t slash = call::FindText(text, "/", hostAt, true);
    if (slash > 0)
        return call::TextRight(text, call::TextLength(text) - slash + 1);
    return rt::Text::Copy("/");
}

} // namespace app
