/*
 * Turns the proxy and bypass texts of InternetOpenA into ProxySettings, then picks for each
 * request either a proxy URL or a direct connection. ParseProxySettings splits both texts with
 * SplitList. It puts "scheme=server" entries into the http or https slot, bare entries into
 * anyScheme, and stores bypass patterns lower-cased. ProxyUrlFor first takes the scheme's own
 * server and falls back to anyScheme. It then checks the lower-cased host against the <local> rule
 * and, through Matches, against each pattern.
 */
#include "ProxySettings.h"

#include <algorithm>
#include <cctype>

namespace wininet {

namespace {

// Empty items between adjacent separators are skipped, so "a;;b" gives "a" and "b", and an empty
// text gives no items at all.
std::vector<std::string_view> SplitList(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> items;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            items.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// A server may be written with an "http://" prefix; the proxy itself is always spoken to in plain HTTP.
std::string ServerOf(std::string_view value) {
    constexpr std::string_view kPrefix = "http://";
    if (Lower(value.substr(0, kPrefix.size())) == kPrefix)
        value.remove_prefix(kPrefix.size());
    while (!value.empty() && value.back() == '/')
        value.remove_suffix(1);
    return std::string(value);
}

// Glob match with "*" for any run of characters; both sides lower-case.
bool Matches(std::string_view pattern, std::string_view name) {
    // star remembers the last '*' seen and resume the name position it was tried from; on a
    // mismatch the star swallows one more name character. For "*.example.com" against
    // "a.b.example.com", the star first matches nothing and fails at 'a'. It is then retried from
    // each later position until ".example.com" lines up.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

ProxySettings ParseProxySettings(std::string_view proxies, std::string_view bypass) {
    ProxySettings settings;
    // A later entry for the same slot overwrites an earlier one.
    for (std::string_view entry : SplitList(proxies, " \t;")) {
        size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            settings.anyScheme = ServerOf(entry);
            continue;
        }
        // The scheme is lower-cased, so "HTTPS=host:443" fills the https slot.
        std::string scheme = Lower(entry.substr(0, equals));
        std::string server = ServerOf(entry.substr(equals + 1));
        if (scheme == "http")
            settings.http = server;
        else if (scheme == "https")
            settings.https = server;
        // Other schemes (ftp, socks) have no use in an HTTP-only stack.
    }
    // Bypass entries may also be separated by commas; "<local>" is recognised only in that exact
    // lower-case spelling, and any other entry becomes a pattern.
    for (std::string_view entry : SplitList(bypass, " \t;,")) {
        if (entry == "<local>")
            settings.bypassLocal = true;
        else
            settings.bypass.push_back(Lower(entry));
    }
    return settings;
}

std::string ProxyUrlFor(const ProxySettings& settings, bool secure, std::string_view host) {
    const std::string& specific = secure ? settings.https : settings.http;
    // An empty scheme-specific server falls back to anyScheme; with neither set the request goes
    // direct and the bypass list is never consulted.
    const std::string& server = specific.empty() ? settings.anyScheme : specific;
    if (server.empty())
        return {};
    std::string name = Lower(host);
    if (settings.bypassLocal && name.find('.') == std::string::npos && name.find(':') == std::string::npos)
        return {};
    for (const auto& pattern : settings.bypass) {
        if (Matches(pattern, name))
            return {};
    }
    // ServerOf stripped any scheme prefix, so the prefix is added back here exactly once.
    return "http://" + server;
}

} // namespace wininet
