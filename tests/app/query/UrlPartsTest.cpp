/*
 * Checks how UrlHost, UrlPort and UrlPath split a URL that may carry an http or https scheme in
 * any case, a bracketed IPv6 host, or GBK text in the host. Each test runs a table of cases
 * through the function in one loop. The host is lower-cased except for GBK double-byte characters
 * and keeps its port only when asked. The port falls back on the scheme's default, and the path on
 * "/".
 */
#include "app/query/UrlParts.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(UrlParts, Host) {
    struct Case {
        const char* url;
        const char* host;
        const char* hostWithPort;
    };
    // The host starts after the scheme wherever the scheme stands in the text, a "?" does not end
    // it, and an unclosed bracket leaves the rest of the text as the host.
    const Case cases[] = {
        {"HTTP://Ab.CD:8080/a?b", "ab.cd", "ab.cd:8080"},
        {"ab.cd", "ab.cd", "ab.cd"},
        {"https://a.b/", "a.b", "a.b"},
        {"HTTPS://A.B:444", "a.b", "a.b:444"},
        {"http://host?x=1", "host?x=1", "host?x=1"},
        {"see http://x.y/z", "x.y", "x.y"},
        {"http://127.0.0.1:7878/query?type=sim1", "127.0.0.1", "127.0.0.1:7878"},
        {"http://[::1]:7878/query", "[::1]", "[::1]:7878"},
        {"http://[fe80::1]/", "[fe80::1]", "[fe80::1]"},
        // GBK: "中文.cn" lower-cased, and a character whose second byte is "T" kept as it is.
        {"HTTP://\xD6\xD0\xCE\xC4.CN:81/p", "\xD6\xD0\xCE\xC4.cn", "\xD6\xD0\xCE\xC4.cn:81"},
        {"http://\xB0\x54.cn/", "\xB0\x54.cn", "\xB0\x54.cn"},
        {"http://", "", ""},
        {"http://[::1", "[::1", "[::1"},
    };
    // Each URL is checked twice: without the port and with it.
    for (const auto& c : cases) {
        EXPECT_EQ(UrlHost(c.url).str(), c.host) << c.url;
        EXPECT_EQ(UrlHost(c.url, true).str(), c.hostWithPort) << c.url;
    }
}

TEST(UrlParts, Port) {
    // A port that is not a number gives 0, not the default: "a.b:x/" yields 0 while "a.b" yields
    // 80.
    const std::pair<const char*, int32_t> cases[] = {
        {"https://a.b/", 443},          {"http://a.b/", 80},
        {"http://a.b:8080/", 8080},     {"a.b:x/", 0},
        {"HTTPS://a.b", 443},           {"a.b", 80},
        {"https://a.b:8443/p", 8443},   {"http://[::1]:7878/", 7878},
        {"http://[::1]/", 80},          {"https://[fe80::1]", 443},
        {"http://\xD6\xD0.cn:81/", 81}, {"https://\xD6\xD0.cn/", 443},
    };
    for (const auto& [url, port] : cases)
        EXPECT_EQ(UrlPort(url), port) << url;
}

TEST(UrlParts, Path) {
    // The path runs from the first "/" after the host to the end, with query and fragment
    // included; with no "/" after the host it is "/".
    const std::pair<const char*, const char*> cases[] = {
        {"http://a.b", "/"},
        {"http://a.b:81/p/q?r=1", "/p/q?r=1"},
        {"HTTP://A.B/x", "/x"},
        {"a.b/c#f", "/c#f"},
        {"http://127.0.0.1:7878/autonumber/autoComNum?text=123", "/autonumber/autoComNum?text=123"},
        // Hosts that also spell part of the scheme are looked for after it.
        {"http://t/x", "/x"},
        {"https://s/p?q", "/p?q"},
        {"http://http/y", "/y"},
        {"http://\xD6\xD0.cn:81/\xCE\xC4?q", "/\xCE\xC4?q"},
        {"HTTPS://\xB0\x54/x", "/x"},
        // No host: the path starts at the first "/" of the whole URL.
        {"http://", "//"},
        {"http://[::1", "/"},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(UrlPath(url).str(), path) << url;
}

} // namespace
} // namespace app
