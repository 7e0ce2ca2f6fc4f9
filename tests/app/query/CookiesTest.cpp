/*
 * Checks the cookie text helpers. CookieName and CookieValue split a single item at its first '='.
 * MergeCookies folds freshly received cookies into held ones and rewrites both texts in place,
 * returning the new held text.
 */
#include "app/query/Cookies.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// The item is split at the first '=' only, so "a=b=c" gives "a" and "b=c". The name is trimmed,
// but the value keeps its spaces (" x "). An item without '=' is all name, with an empty value.
TEST(Cookies, NameAndValueOfAnItem) {
    struct Case {
        const char* item;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"a=1", "a", "1"}, {" k = x ", "k", " x "}, {"a=b=c", "a", "b=c"}, {"name", "name", ""}, {"=v", "", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CookieName(c.item).str(), c.name) << c.item;
        EXPECT_EQ(CookieValue(c.item).str(), c.value) << c.item;
    }
}

TEST(Cookies, MergeUpdatesBothVariables) {
    struct Case {
        const char* what;
        std::string held, fresh;
        std::string result, freshAfter;
    };
    // The merged held text ends each cookie with ';' when anything fresh came in, but not when
    // fresh is empty ("k=x", "a=xy"). Fresh itself only loses its spaces and keeps repeated names
    // and "deleted" items.
    const Case cases[] = {
        {"replace, delete and add", "a=1; b=2", "b=3; c=deleted; d=4", "a=1;b=3;d=4;", "b=3;c=deleted;d=4"},
        {"later value wins", "a=1", "a=2", "a=2;", "a=2"},
        {"deleted drops the cookie", "a=1", "a=deleted", "", "a=deleted"},
        {"nothing fresh only strips spaces", "k = x", "", "k=x", ""},
        {"name-only item disappears", "name;a=1", "b=2", "a=1;b=2;", "b=2"},
        {"nothing held", "", "a=1; b=2", "a=1;b=2;", "a=1;b=2"},
        {"repeated fresh name keeps the last value", "", "a=1; a=2", "a=2;", "a=1;a=2"},
        {"empty value drops the cookie", "a=", "b=2", "b=2;", "b=2"},
        {"full-width spaces go too", "a=1\xA1\xA1",
         "b=\xA1\xA1"
         "2",
         "a=1;b=2;", "b=2"},
        {"spaces inside values go", "a=x y", "", "a=xy", ""},
    };
    for (const auto& c : cases) {
        rt::Text held = rt::Text::Copy(c.held);
        rt::Text fresh = rt::Text::Copy(c.fresh);
        rt::Text result = MergeCookies(&held, &fresh);
        EXPECT_EQ(result.str(), c.result) << c.what;
        EXPECT_EQ(held.str(), c.result) << c.what;
        EXPECT_EQ(fresh.str(), c.freshAfter) << c.what;
    }
}

} // namespace
} // namespace app
