/*
 * Tests the text-editing core commands on GBK byte strings, where a byte with the top bit set
 * starts a two-byte character. Cutting and length count plain bytes and may split a character.
 * Casing, trimming, space removal, replacement and splitting act only on whole characters, found
 * by walking from the start. Most tests call the typed wrappers in call. A few go through
 * CallCoreCommand with Triplet arguments to check raw flags, omitted arguments and the memory
 * blocks that come back. The table-driven suites use PrintTo and a name lambda so that failures
 * and test names show each case's name.
 */
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rt {
namespace {

using namespace call;

// "乀" is 0x81 0x41: a double-byte character whose trail byte is "A".
const std::string kTrailA = "\x81\x41";
// Two-byte full-width space, which TrimSpaces and RemoveAllSpaces treat like an ASCII space when
// it begins on a character boundary.
const std::string kFullWidthSpace = "\xA1\xA1";

// Copies a TextArray's elements into std::strings so that EXPECT_EQ can compare and print them as
// a vector.
std::vector<std::string> Elements(const TextArray& array) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < array.size(); ++i)
        out.emplace_back(array[i]);
    return out;
}

TEST(TextCutting, LengthLeftRightCountBytesAndClampCounts) {
    std::string text = Gbk("ab中文"); // 6 bytes
    EXPECT_EQ(TextLength(text), 6);
    EXPECT_EQ(TextLength(""), 0);
    // Counts are in bytes, not characters, so a count of 3 cuts through the first double-byte
    // character and keeps only its lead byte.
    EXPECT_EQ(TextLeft(text, 3).str(), "ab\xD6");
    EXPECT_EQ(TextLeft(text, 100).str(), text);
    EXPECT_EQ(TextLeft(text, 0).str(), "");
    // Counts above the length clamp to the whole text, and zero or negative counts give an empty
    // text.
    EXPECT_EQ(TextLeft(text, -1).str(), "");
    EXPECT_EQ(TextRight(text, 2).str(), Gbk("文"));
    EXPECT_EQ(TextRight(text, INT32_MAX).str(), text);
    EXPECT_EQ(TextRight(text, -3).str(), "");
}

TEST(TextCutting, MiddleTakesBytesFromAOneBasedStart) {
    std::string text = "abcdef";
    struct Case {
        int32_t start, n;
        const char* expected;
    } cases[] = {{1, 2, "ab"}, {3, 100, "cdef"},       {6, 1, "f"}, {7, 1, ""}, {0, 2, ""}, {-1, 2, ""}, {2, 0, ""},
                 {2, -1, ""},  {2, INT32_MAX, "bcdef"}};
    // Start is one-based and must lie within the text: 0 and -1 give empty rather than acting as
    // 1, and 7 on a six-byte text gives empty. A count past the end, even INT32_MAX, stops at the
    // end.
    for (const Case& c : cases)
        EXPECT_EQ(TextMiddle(text, c.start, c.n).str(), c.expected) << c.start << "," << c.n;
}

TEST(TextCutting, ResultsAreNewBlocksEvenWhenEmpty) {
    std::string text = "abc";
    // Goes through the raw command entry with a zero count. Even an empty result comes back as an
    // allocated text block rather than a null pointer, and the caller releases it with FreeMemory.
    Triplet args[] = {Triplet::Text(text.c_str()), Triplet::Int(0)};
    Triplet r = CallCoreCommand(core::TextLeft, 2, args);
    EXPECT_EQ(r.type, kTypeText);
    ASSERT_NE(r.pointer(), nullptr);
    EXPECT_STREQ(r.text(), "");
    FreeMemory(r.pointer());
}

TEST(CharFromCode, TakesTheLowEightBits) {
    // Only the low eight bits of the code are used: 0x141 keeps 0x41, "A", and 0xD6 yields that
    // single byte.
    EXPECT_EQ(CharFromCode(34).str(), "\"");
    EXPECT_EQ(CharFromCode(0x141).str(), "A");
    EXPECT_EQ(CharFromCode(0xD6).str(), "\xD6");
}

TEST(Casing, ChangesAsciiLettersOnlyAndLeavesTrailBytes) {
    // ASCII letters change case. The trail byte "A" of kTrailA and the full-width letter stay as
    // they are because they belong to double-byte characters. The final lone lead byte is copied
    // through.
    std::string text = "aZ" + kTrailA + Gbk("ａ") + "q\x81"; // ends in a lone lead byte
    EXPECT_EQ(ToUpper(text).str(), "AZ" + kTrailA + Gbk("ａ") + "Q\x81");
    EXPECT_EQ(ToLower("aZ" + kTrailA).str(), "az" + kTrailA);
    EXPECT_EQ(ToLower("").str(), "");
}

TEST(Spaces, TrimRemovesLeadingAndTrailingAsciiAndFullWidthSpaces) {
    EXPECT_EQ(TrimSpaces("  a b  ").str(), "a b");
    // Full-width spaces mixed with ASCII spaces are trimmed at both ends, while the one between
    // "a" and "b" stays.
    EXPECT_EQ(TrimSpaces(kFullWidthSpace + " a" + kFullWidthSpace + "b " + kFullWidthSpace).str(),
              "a" + kFullWidthSpace + "b");
    EXPECT_EQ(TrimSpaces("   ").str(), "");
    EXPECT_EQ(TrimSpaces("").str(), "");
    // "\xA1\xA1" inside two other characters is no space: 0xB0 0xA1 and 0xA1 0xB0.
    std::string straddle = "\xB0\xA1\xA1\xB0";
    // Only the trailing ASCII space goes. The walk pairs the straddle's bytes as two characters,
    // so it never sees a full-width space in the middle.
    EXPECT_EQ(TrimSpaces(straddle + " ").str(), straddle);
    // A lone lead byte at the end survives trimming.
    EXPECT_EQ(TrimSpaces("a\x81").str(), "a\x81");
}

TEST(Spaces, RemoveAllDropsEverySpaceAndALeadByteAtTheEnd) {
    EXPECT_EQ(RemoveAllSpaces(" a b" + kFullWidthSpace + "c ").str(), "abc");
    std::string straddle = "\xB0\xA1\xA1\xB0";
    EXPECT_EQ(RemoveAllSpaces(straddle + " ").str(), straddle);
    // Unlike TrimSpaces, RemoveAllSpaces drops a lone lead byte at the end along with the spaces.
    EXPECT_EQ(RemoveAllSpaces("a b\x81").str(), "ab");
    EXPECT_EQ(RemoveAllSpaces("").str(), "");
}

TEST(SpaceText, GivesNSpacesOrEmpty) {
    EXPECT_EQ(SpaceText(3).str(), "   ");
    EXPECT_EQ(SpaceText(0).str(), "");
    // Zero and negative counts give an empty text rather than failing.
    EXPECT_EQ(SpaceText(-2).str(), "");
}

// One ReplaceSubtext case. Each unset optional is passed as an omitted argument, so the command's
// own defaults apply.
struct ReplaceCase {
    const char* name;
    std::string text, sought;
    std::optional<std::string> replacement;
    std::optional<int32_t> start, count;
    std::optional<bool> caseSensitive;
    std::string expected;
};

// gtest prints this name instead of the raw struct when a case fails.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceSubtextCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceSubtextCases, Replaces) {
    const ReplaceCase& c = GetParam();
    // An absent replacement is passed as {}, which the cases expect to delete each match.
    Text got = c.replacement ? ReplaceSubtext(c.text, c.sought, *c.replacement, c.start, c.count, c.caseSensitive)
                             : ReplaceSubtext(c.text, c.sought, {}, c.start, c.count, c.caseSensitive);
    EXPECT_EQ(got.str(), c.expected);
}

// The table shows the defaults. Every match is replaced, matching ignores ASCII case, start 0
// behaves like 1, and a negative count means all. A zero count or an empty sought text leaves the
// text unchanged. Matches don't overlap, so "aaa" with "aa" gives "Xa". Matches only begin on
// character boundaries, so neither the straddling bytes in 中文 nor the trail byte of kTrailA are
// replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceSubtextCases,
    ::testing::Values(
        ReplaceCase{"quoteMarkerTwice", Gbk("a=#引号x#引号;"), Gbk("#引号"), "\"", {}, {}, true, "a=\"x\";"},
        ReplaceCase{"allByDefault", "abab", "b", "X", {}, {}, {}, "aXaX"},
        ReplaceCase{"omittedReplacementDeletes", "abab", "b", std::nullopt, {}, {}, {}, "aa"},
        ReplaceCase{"countOne", "abab", "b", "X", {}, 1, {}, "aXab"},
        ReplaceCase{"countZeroUnchanged", "abab", "b", "X", {}, 0, {}, "abab"},
        ReplaceCase{"negativeCountReplacesAll", "abab", "b", "X", {}, -3, {}, "aXaX"},
        ReplaceCase{"caseInsensitiveByDefault", "aBab", "b", "X", {}, {}, {}, "aXaX"},
        ReplaceCase{"caseSensitiveWhenTold", "aBab", "b", "X", {}, {}, true, "aBaX"},
        ReplaceCase{"startSkipsBytes", "abab", "a", "X", 2, {}, {}, "abXb"},
        ReplaceCase{"startZeroLikeOne", "abab", "a", "X", 0, {}, {}, "XbXb"},
        ReplaceCase{"startBeyondUnchanged", "abab", "a", "X", 5, {}, {}, "abab"},
        ReplaceCase{"emptySoughtUnchanged", "abab", "", "X", {}, {}, {}, "abab"},
        ReplaceCase{"emptyText", "", "a", "X", {}, {}, {}, ""},
        ReplaceCase{"noOverlapAfterMatch", "aaa", "aa", "X", {}, {}, {}, "Xa"},
        ReplaceCase{"straddleNotReplaced", Gbk("中文"), "\xD0\xCE", "X", {}, {}, {}, Gbk("中文")},
        ReplaceCase{"trailByteNotReplaced", kTrailA + "a", "a", "X", {}, {}, {}, kTrailA + "X"},
        ReplaceCase{"growingReplacement", "a,b,c", ",", "<comma>", {}, {}, {}, "a<comma>b<comma>c"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReplaceSubtext, CaseSensitiveFlagIsAnyTrueValue) {
    std::string text = "aB", sought = "b", replacement = "X";
    // Arguments four and five are empty Triplets standing for omitted start and count. The sixth
    // is a Bool holding 2, which still counts as true, so the search is case-sensitive and "b"
    // does not match "B".
    Triplet args[] = {Triplet::Text(text.c_str()),
                      Triplet::Text(sought.c_str()),
                      Triplet::Text(replacement.c_str()),
                      Triplet{},
                      Triplet{},
                      Triplet::Of(2, kTypeBool)};
    Text got = Text::Adopt(static_cast<char*>(CallCoreCommand(core::ReplaceSubtext, 6, args).pointer()));
    EXPECT_EQ(got.str(), "aB");
}

// One SplitText case. An unset separator or maximum is passed as omitted.
struct SplitCase {
    const char* name;
    std::string text;
    std::optional<std::string> separator;
    std::optional<int32_t> maximum;
    std::vector<std::string> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTextCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextCases, Splits) {
    const SplitCase& c = GetParam();
    TextArray got = c.separator ? SplitText(c.text, *c.separator, c.maximum) : SplitText(c.text, {}, c.maximum);
    EXPECT_EQ(Elements(got), c.expected);
}

// An omitted separator means a comma. A trailing separator adds no empty piece, but a leading one
// does. The maximum caps the number of pieces and drops the rest, with zero or negative giving
// none. An empty separator returns the whole text. Separators only match on character boundaries,
// so the trail byte "A" of kTrailA never splits.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitTextCases,
    ::testing::Values(
        SplitCase{"defaultCommaTrailingAddsNothing", "a,,b,", std::nullopt, {}, {"a", "", "b"}},
        SplitCase{"lines", "1\r\n2\r\n3", "\r\n", {}, {"1", "2", "3"}},
        SplitCase{"leadingSeparatorGivesEmptyFirst", ",a", std::nullopt, {}, {"", "a"}},
        SplitCase{"maximumStopsEarly", "a,b,c", std::nullopt, 2, {"a", "b"}},
        SplitCase{"maximumReachedDropsRest", "a,b,c", std::nullopt, 1, {"a"}},
        SplitCase{"maximumAboveCount", "a,b", std::nullopt, 5, {"a", "b"}},
        SplitCase{"maximumZero", "a,b", std::nullopt, 0, {}},
        SplitCase{"negativeMaximumIsZero", "a,b", std::nullopt, -1, {}},
        SplitCase{"emptyText", "", std::nullopt, {}, {}}, SplitCase{"emptySeparatorWholeText", "a,b", "", {}, {"a,b"}},
        SplitCase{"noSeparator", "abc", std::nullopt, {}, {"abc"}},
        SplitCase{"separatorInsideCharacterIgnored", kTrailA + "A" + kTrailA, "A", {}, {kTrailA, kTrailA}},
        SplitCase{"doubleByteSeparator", Gbk("甲，乙，丙"), Gbk("，"), {}, {Gbk("甲"), Gbk("乙"), Gbk("丙")}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SplitText, EmptyResultIsAnArrayOfNoElements) {
    // With no arguments at all, the command still returns a one-dimensional array block of zero
    // text elements, not null. It is freed with FreeArrayBlock, which is given the element type.
    Triplet r = CallCoreCommand(core::SplitText, 0, nullptr);
    EXPECT_EQ(r.type, kTypeText | kArrayFlag);
    ASSERT_NE(r.pointer(), nullptr);
    EXPECT_EQ(ArrayDimensions(r.pointer()), 1);
    EXPECT_EQ(ArrayElementCount(r.pointer()), 0);
    FreeArrayBlock(r.pointer(), r.type);
}

} // namespace
} // namespace rt
