/*
 * Converts the caller's header block, object name and server name into the header lines, request
 * target and URL given to libcurl. SplitHeaderBlock validates the block and splits it once.
 * HasHeader and ToCurlHeaderLines work on its output and rely on every line having a colon after a
 * non-empty token name. RequestTarget escapes the object name, IsValidHostName screens the server
 * name, and RequestUrl joins scheme, host, port and target.
 */
#include "RequestHeaders.h"

#include <algorithm>
#include <cctype>

namespace wininet {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Bytes go through unsigned char so tolower never receives a negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Only spaces and tabs are trimmed; CR and LF are left in place.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::optional<std::vector<std::string>> SplitHeaderBlock(std::string_view block) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // The <= lets a final line without LF be read; for a block ending in LF the extra empty pass
    // is dropped. An empty block gives an empty list, not null.
    while (pos <= block.size()) {
        size_t end = block.find('\n', pos);
        if (end == std::string_view::npos)
            end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        // Only one CR before the LF is stripped; any CR left inside the line makes the block
        // invalid below.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;
        if (Trim(line).empty())
            continue;
        size_t colon = line.find(':');
        // A line with no colon, or with an empty name, rejects the whole block rather than just
        // that line.
        if (colon == 0 || colon == std::string_view::npos)
            return std::nullopt;
        std::string_view name = line.substr(0, colon);
        bool valid = std::all_of(name.begin(), name.end(), [](unsigned char c) { return IsTokenChar(c); });
        // An embedded CR or NUL could end a header early on the wire, so either one rejects the
        // block.
        bool clean = line.find('\r') == std::string_view::npos && line.find('\0') == std::string_view::npos;
        if (!valid || !clean)
            return std::nullopt;
        // The line is kept as given, with the spacing of its value untouched.
        lines.emplace_back(line);
    }
    return lines;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        std::string_view view(line);
        // For a line without a colon, find gives npos and substr takes the whole line; lines from
        // SplitHeaderBlock always have one.
        return EqualsNoCase(view.substr(0, view.find(':')), name);
    });
}

std::vector<std::string> ToCurlHeaderLines(const std::vector<std::string>& lines) {
    std::vector<std::string> curlLines;
    curlLines.reserve(lines.size());
    for (const auto& line : lines) {
        size_t colon = line.find(':');
        // For "X-Empty:  " the trimmed value is empty, so the line becomes "X-Empty;".
        if (Trim(std::string_view(line).substr(colon + 1)).empty())
            curlLines.push_back(line.substr(0, colon) + ";");
        else
            curlLines.push_back(line);
    }
    return curlLines;
}

std::string RequestTarget(std::string_view objectName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    target.reserve(objectName.size() + 1);
    // A missing leading slash is added: "" becomes "/", and "a b" becomes "/a%20b".
    if (objectName.empty() || objectName.front() != '/')
        target += '/';
    for (unsigned char c : objectName) {
        // '%' itself is not escaped, so escapes already in the name pass through. A byte 0xE9
        // becomes "%E9" from the high nibble 0xE and the low nibble 0x9.
        if (c <= 0x20 || c >= 0x7F || c == '#') {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 0xF];
        } else {
            target += static_cast<char>(c);
        }
    }
    return target;
}

bool IsValidHostName(std::string_view host) {
    // One pair of brackets is removed before the checks, so "[::1]" and "::1" are both tested as
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // The 253-byte cap applies to the whole name; labels are not measured on their own.
    if (host.empty() || host.size() > 253)
        return false;
    // Any colon marks an IPv6 literal, which may hold only hex digits, colons and dots; the
    // grouping of the parts is not checked.
    if (host.find(':') != std::string_view::npos)
        return std::all_of(host.begin(), host.end(),
                           [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; });
}

std::string RequestUrl(bool secure, std::string_view host, INTERNET_PORT port, std::string_view target) {
    std::string url = secure ? "https://" : "http://";
    bool ipv6 = host.find(':') != std::string_view::npos;
    // Brackets are added only when missing; ipv6 implies a non-empty host, so front() is safe to
    // read here.
    if (ipv6 && host.front() != '[')
        url.append("[").append(host).append("]");
    else
        url.append(host);
    INTERNET_PORT defaultPort = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    if (port != INTERNET_INVALID_PORT_NUMBER && port != defaultPort)
        url.append(":").append(std::to_string(port));
    // The target is appended as given, so it must already begin with '/' as RequestTarget ensures.
    url.append(target);
    return url;
}

} // namespace wininet
