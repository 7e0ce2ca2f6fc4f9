/*
 * Validates a service address given as a host, "host:port" or a bracketed IPv6 address with an
 * optional port. A valid text is returned unchanged; otherwise the error joins the setting's name,
 * the quoted text and the reason. The environment reader passes a set variable through the same
 * check, while an unset one yields the default address unchecked.
 */
#include "ServiceAddress.h"

#include <cstdlib>

namespace app {
namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Allowing at most five digits keeps the value within int: "65536" passes the length test but
// fails the range test, and "0" fails it too.
bool IsValidPort(std::string_view port) {
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

rt::Result<std::string> ParseServiceAddress(std::string_view text, std::string_view lead) {
    auto fail = [&](std::string reason) -> rt::Result<std::string> {
        return rt::Status::Error(std::string(lead) + "（“" + std::string(text) + "”）：" + reason);
    };
    if (text.empty())
        return fail("地址为空");
    // A web address is a common mistake: its colon would otherwise be read as a port's.
    if (text.find("://") != std::string_view::npos)
        return fail("只写主机或主机:端口，不要写 http:// 这样的前缀或路径");
    std::string_view host = text;
    std::string_view port;
    // The bracketed form allows only hex digits, colons and dots inside, and anything after "]"
    // must be ":port".
    if (text.front() == '[') {
        auto close = text.find(']');
        if (close == std::string_view::npos)
            return fail("IPv6 地址缺少右方括号");
        std::string_view inside = text.substr(1, close - 1);
        if (inside.empty() || inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return fail("IPv6 地址含有无效字符");
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return fail("地址后面只能跟端口");
            port = rest.substr(1);
            if (!IsValidPort(port))
                return fail("端口必须是 1 到 65535 之间的数字");
        }
        return std::string(text);
    }
    // rfind takes the last colon, so "a:b:80" leaves host "a:b", which the host-character loop
    // then refuses.
    auto colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!IsValidPort(port))
            return fail("端口必须是 1 到 65535 之间的数字");
    }
    if (host.empty())
        return fail("缺少主机名");
    for (char c : host)
        if (!IsHostChar(c))
            return fail("主机名只能含有字母、数字、“-”和“.”");
    return std::string(text);
}

rt::Result<std::string> ServiceAddressFromEnvironment() {
    const char* value = std::getenv(std::string(kServiceVariable).c_str());
    if (!value)
        return std::string(kDefaultServiceAddress);
    return ParseServiceAddress(value);
}

} // namespace app
