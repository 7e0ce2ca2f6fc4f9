/*
 * Checks how TextBetween cuts out the text between a left and a right marker, and how HeaderValue
 * takes the trimmed text after the first colon, each by running a table of cases in one loop. The
 * quote token in a marker matches a plain double quote in the source. The start position counts
 * from 1, with 0 and 1 both meaning the first byte, and a miss of either marker gives empty text.
 */
#include "app/query/TextBetween.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// The cases below build markers from this spelling and expect it to match a plain double quote, so
// the token must equal it byte for byte.
TEST(TextBetween, QuoteTokenIsTheGbkSpellingOfTheMarker) { EXPECT_EQ(std::string(kQuoteToken), rt::Gbk("#引号")); }

TEST(TextBetween, CutsBetweenTheMarkers) {
    struct Case {
        const char* what;
        std::string source, left, right;
        int32_t start;
        bool ignoreCase;
        std::string expected;
    };
    const std::string quote = rt::Gbk("#引号");
    // In "start skips the first pair", start 4 counts from 1 and lands on the second "[" of
    // "[a][b]", so "b" comes out.
    const Case cases[] = {
        {"quote token on both sides", "a\"b\"c", quote, quote, 0, false, "b"},
        {"token inside a longer marker", "{\"comCode\":\"sim3\",", quote + "comCode" + quote + ":" + quote, quote, 0,
         false, "sim3"},
        {"right marker only before the left", "x]a[", "[", "]", 0, false, ""},
        {"adjacent markers", "a[]b", "[", "]", 0, false, ""},
        {"left marker missing", "abc]", "[", "]", 0, false, ""},
        {"right marker missing", "[abc", "[", "]", 0, false, ""},
        {"first pair wins", "[a][b]", "[", "]", 0, false, "a"},
        {"start 1 is the first byte too", "[a][b]", "[", "]", 1, false, "a"},
        {"start skips the first pair", "[a][b]", "[", "]", 4, false, "b"},
        {"case-sensitive by default", "<B>x</B>", "<b>", "</b>", 0, false, ""},
        {"case-insensitive when asked", "<B>x</B>", "<b>", "</b>", 0, true, "x"},
        {"double-byte text between", rt::Gbk("[中文]"), "[", "]", 0, false, rt::Gbk("中文")},
        // The bytes D0 CE span the two characters of "中文" and never match.
        {"marker straddling two characters", rt::Gbk("中文]"), "\xD0\xCE", "]", 0, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextBetween(c.source, c.left, c.right, c.start, c.ignoreCase).str(), c.expected) << c.what;
}

// Later colons and even a following CRLF line stay in the value; only blanks at its two ends are
// trimmed, and no colon or nothing after it gives empty text.
TEST(HeaderValue, TrimmedTextAfterTheFirstColon) {
    const std::pair<const char*, const char*> cases[] = {
        {"User-Agent:  Foo/1.0 ", "Foo/1.0"},
        {"a:b:c", "b:c"},
        {"no colon", ""},
        {"Key:", ""},
        {"user-agent: X\r\nAccept: y", "X\r\nAccept: y"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HeaderValue(text).str(), expected) << text;
}

} // namespace
} // namespace app
