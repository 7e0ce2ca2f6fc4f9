/*
 * Tests how the tool takes its input and builds output text, each test running a table of cases
 * and tagging any failure with its input. ParseServiceAddress accepts only a bare host or
 * host:port, bracketed IPv6 included. EscapeUrlValue percent-escapes every byte except unreserved
 * characters. CompletionCaption builds the end-of-batch caption from a count, start and end ticks,
 * and failed and changed counts.
 */
#include "app/query/ServiceAddress.h"
#include "app/query/UrlEscape.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ServiceAddress, AcceptsHostAndHostPort) {
    for (const char* good : {"127.0.0.1:7878", "tracking.example", "a-b.c:80", "[::1]:8080", "[::1]"}) {
        auto parsed = ParseServiceAddress(good);
        ASSERT_TRUE(parsed) << good << ": " << parsed.message();
        // An accepted address comes back exactly as written, with nothing added or normalised.
        EXPECT_EQ(*parsed, good);
    }
}

TEST(ServiceAddress, RefusesAnythingThatChangesPathOrAuthority) {
    // Covers empty text, a path, user info, ports 0 and 65536, an empty port or host, a space, a
    // query, a scheme and unclosed or trailing brackets; each refusal must name PARCEL_SERVICE so
    // the user knows which setting to change.
    for (const char* bad : {"", "host/path", "user@host", "host:0", "host:65536", "host:", ":80", "ho st", "host?x=1",
                            "http://host", "[::1", "[::1]x"}) {
        auto parsed = ParseServiceAddress(bad);
        EXPECT_FALSE(parsed) << bad;
        EXPECT_NE(parsed.message().find("PARCEL_SERVICE"), std::string::npos) << bad;
    }
}

TEST(ServiceAddress, AWebAddressIsCalledOneNotABadPort) {
    for (const char* url : {"http://host", "http://127.0.0.1:7878", "https://tracking.example/query"}) {
        auto parsed = ParseServiceAddress(url);
        EXPECT_FALSE(parsed) << url;
        const std::string& error = parsed.message();
        // A scheme needs its own message, and the port message must not appear alongside it.
        EXPECT_NE(error.find("不要写 http:// 这样的前缀"), std::string::npos) << error;
        EXPECT_EQ(error.find("端口必须"), std::string::npos) << error;
    }
}

TEST(UrlEscape, LeavesUnreservedAndEscapesEverythingElse) {
    EXPECT_EQ(EscapeUrlValue("AB12-._~z"), "AB12-._~z");
    EXPECT_EQ(EscapeUrlValue("a b&c=d/e?#%"), "a%20b%26c%3Dd%2Fe%3F%23%25");
    // Escaping works on bytes, not characters: the GBK form of 中 is two bytes, each escaped in
    // upper-case hex.
    EXPECT_EQ(EscapeUrlValue(rt::Gbk("中")), "%D6%D0");
    EXPECT_EQ(EscapeUrlValue(""), "");
}

} // namespace
} // namespace app

#include "app/batch/CompletionCaption.h"

namespace app {
namespace {

// Under 60000 ms whole seconds are truncated (59900 gives 59s); from 60000, whole minutes (119000
// gives 1min, 125000 gives 2min). Failed and changed counts are appended only when nonzero, failed
// first.
TEST(CompletionCaption, SecondsBelowAMinuteWholeMinutesFromSixtyAndTheFailedAndChangedCounts) {
    struct Case {
        int32_t count, start, end;
        const char* expected;
        int32_t failed = 0;
        int32_t changed = 0;
    };
    // In the wrap-around case, end minus start wraps in 32 bits: -2147483296 - 2147483000 + 2^32 =
    // 1000 ms, which gives 1s.
    const Case cases[] = {
        {0, 1000, 1000, "查询完毕 一共查询【0】个单号   耗时：0s"},
        {3, 0, 59900, "查询完毕 一共查询【3】个单号   耗时：59s"},
        {3, 0, 60000, "查询完毕 一共查询【3】个单号   耗时：1min"},
        {3, 0, 119000, "查询完毕 一共查询【3】个单号   耗时：1min"},
        {3, 0, 125000, "查询完毕 一共查询【3】个单号   耗时：2min"},
        // Across the wrap-around of the 32-bit tick count.
        {1, 2147483000, -2147483296, "查询完毕 一共查询【1】个单号   耗时：1s"},
        // Failed numbers are counted after the designed text.
        {3, 0, 2000, "查询完毕 一共查询【3】个单号   耗时：2s 失败【1】", 1},
        {3, 0, 61000, "查询完毕 一共查询【3】个单号   耗时：1min 失败【3】", 3},
        // Rows changed since their previous query, after the failed ones.
        {3, 0, 2000, "查询完毕 一共查询【3】个单号   耗时：2s 更新【2】", 0, 2},
        {3, 0, 2000, "查询完毕 一共查询【3】个单号   耗时：2s 失败【1】 更新【2】", 1, 2},
    };
    // The caption comes back in GBK and is converted to UTF-8 for comparison; the end tick tags a
    // failure.
    for (const Case& c : cases)
        EXPECT_EQ(rt::GbkToUtf8(CompletionCaption(c.count, c.start, c.end, c.failed, c.changed)), c.expected) << c.end;
}

} // namespace
} // namespace app
