#include "UrlParts.h"

#include "TextBetween.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace app {

namespace call = rt::call;

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// --- Any URL, through the double-byte-aware text commands ---------------------------------

// The 1-based position where the host starts: after the scheme UrlHost took it from.
int32_t HostSearchStart(const char* url) {
    rt::Text lower = call::ToLower(url);
    if (call::TextLeft(lower, 8).view() == kHttps)
        return 9;
    int32_t scheme = call::FindText(lower, kHttp.data());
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

rt::Text HostOfText(const char* url, bool keepPort) {
    std::string lower = call::ToLower(url).str();
    if (call::TextRight(lower, 1).view() != "/")
        lower += '/';

    rt::Text host;
    if (call::TextLeft(lower, 8).view() == kHttps) {
        host = TextBetween(lower, kHttps.data(), "/");
    } else {
        if (call::FindText(lower, kHttp.data()) == -1)
            lower.insert(0, kHttp);
        host = TextBetween(lower, kHttp.data(), "/");
    }

    if (!keepPort) {
        // A bracketed IPv6 address holds colons of its own: the port follows its "]".
        int32_t colon = call::FindText(host, ":", PortSearchStart(host));
        if (colon != -1)
            host = call::TextLeft(host, colon - 1);
    }
    return host;
}

UrlSplit SplitText(const char* url) {
    UrlSplit split;
    split.hostWithPort = HostOfText(url, true);
    split.host = HostOfText(url, false);

    const rt::Text& host = split.hostWithPort;
    int32_t colon = call::FindTextBackward(host, ":");
    if (colon != -1 && colon >= PortSearchStart(host))
        split.port = call::ToInteger(call::TextRight(host, call::TextLength(host) - colon));
    else
        split.port = call::ToLower(call::TextLeft(url, 5)).view() == "https" ? 443 : 80;

    // The host is looked for after the scheme, so a host that also spells part of the
    // scheme ("t", "http") is not found inside "http://".
    int32_t hostAt = call::FindText(url, split.host, HostSearchStart(url), true);
    int32_t slash = call::FindText(url, "/", hostAt, true);
    split.path = slash > 0 ? call::TextRight(url, call::TextLength(url) - slash + 1) : rt::Text::Copy("/");
    return split;
}

// --- An all-ASCII URL, by plain byte operations --------------------------------------------
// Each byte is a whole character there, so these find what the text commands above find,
// without a command call, a marker copy or a search set-up per step. The tool's own
// requests are such URLs: the number in them is escaped.

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

size_t FindIgnoringCase(std::string_view text, std::string_view sought, size_t from) {
    auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                             sought.begin(), sought.end(), [](char a, char b) { return LowerAscii(a) == b; });
    return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// Where the port separator is looked for: after the "]" of a bracketed IPv6 address.
size_t PortSearchIndex(std::string_view host) {
    if (host.empty() || host.front() != '[')
        return 0;
    size_t close = host.find(']');
    return close == std::string_view::npos ? host.size() : close + 1;
}

UrlSplit SplitAscii(std::string_view url) {
    std::string lowerUrl(url);
    std::transform(lowerUrl.begin(), lowerUrl.end(), lowerUrl.begin(), LowerAscii);

    std::string lower = lowerUrl;
    if (lower.empty() || lower.back() != '/')
        lower += '/';
    std::string_view scheme = kHttps;
    size_t schemeAt = 0;
    if (!lower.starts_with(kHttps)) {
        scheme = kHttp;
        schemeAt = lower.find(kHttp);
        if (schemeAt == std::string::npos) {
            lower.insert(0, kHttp);
            schemeAt = 0;
        }
    }
    const size_t hostFrom = schemeAt + scheme.size();
    const size_t hostTo = lower.find('/', hostFrom);
    std::string_view hostWithPort;
    if (hostTo != std::string::npos)
        hostWithPort = std::string_view(lower).substr(hostFrom, hostTo - hostFrom);

    const size_t portFrom = PortSearchIndex(hostWithPort);
    std::string_view host = hostWithPort.substr(0, hostWithPort.find(':', portFrom));

    UrlSplit split;
    split.hostWithPort = rt::Text::Copy(hostWithPort);
    split.host = rt::Text::Copy(host);
    size_t colon = hostWithPort.rfind(':');
    if (colon != std::string_view::npos && colon >= portFrom)
        split.port = call::ToInteger(rt::Text::Copy(hostWithPort.substr(colon + 1)));
    else
        split.port = lowerUrl.starts_with("https") ? 443 : 80;

    // The host is looked for after the scheme; where it is not found the first "/" of the
    // whole URL starts the path, as with the text commands.
    size_t hostSearch = lowerUrl.starts_with(kHttps) ? kHttps.size() : 0;
    if (hostSearch == 0) {
        size_t plain = lowerUrl.find(kHttp);
        hostSearch = plain == std::string::npos ? 0 : plain + kHttp.size();
    }
    size_t hostAt = 0;
    if (hostSearch < url.size() && !host.empty()) {
        hostAt = FindIgnoringCase(url, host, hostSearch);
        if (hostAt == std::string_view::npos)
            hostAt = 0;
    }
    size_t slash = url.find('/', hostAt);
    split.path = slash == std::string_view::npos ? rt::Text::Copy("/") : rt::Text::Copy(url.substr(slash));
    return split;
}

} // namespace

UrlSplit SplitUrl(const call::TextArg& url) {
    const char* text = url.triplet().text();
    std::string_view view(text);
    return IsAscii(view) ? SplitAscii(view) : SplitText(text);
}

rt::Text UrlHost(const call::TextArg& url, bool keepPort) {
    UrlSplit split = SplitUrl(url);
    return keepPort ? std::move(split.hostWithPort) : std::move(split.host);
}

int32_t UrlPort(const call::TextArg& url) { return SplitUrl(url).port; }

rt::Text UrlPath(const call::TextArg& url) { return std::move(SplitUrl(url).path); }

} // namespace app
