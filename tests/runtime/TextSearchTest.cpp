/*
 * Tests FindText and FindTextBackward, which return the one-based byte position of a match or -1.
 * Both accept only matches that begin where a walk of whole GBK characters from the start position
 * lands. Table cases cover start clamping, empty inputs, ASCII-only case folding, trail bytes that
 * look like ASCII, and long runs of lead bytes. Direct CallCoreCommand tests cover raw Bool flags,
 * null and missing arguments, and the wrapper's accepted text types.
 */
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rt {
namespace {

using call::FindText;
using call::FindTextBackward;

// "丂" is 0x81 0x40: a double-byte character whose trail byte is "@".
const std::string kTrailAt = "\x81@";
// "乀" is 0x81 0x41: its trail byte is "A".
const std::string kTrailA = "\x81\x41";

// One search case. Unset start and ignoreCase are passed as omitted, start counts bytes from 1,
// and expected is a one-based position or -1.
struct SearchCase {
    const char* name;
    std::string text;
    std::string sought;
    std::optional<int32_t> start;
    std::optional<bool> ignoreCase;
    int32_t expected;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FindTextCases : public ::testing::TestWithParam<SearchCase> {};

// The walk begins at the start byte even mid-character: start 2 in kTrailAt + "@" lands on the
// trail "@" and finds it at 2. With 17 lead bytes after "a", bytes 2 to 17 pair up and byte 18
// pairs with the "A" at 19. So "\xC4\x41" is found at 18 and a lone "A" is not. With 18 lead
// bytes, the pairs end at byte 19 and the "A" at 20 stands alone.
TEST_P(FindTextCases, FindsFirstOccurrenceOnACharacterBoundary) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected);
}

// Start 0 or below acts as 1. A start equal to the length can still match the last byte, and one
// past it gives -1. Empty sought text is found at 1 unless the start passes the end or the text is
// empty: "abc" with start 4 gives -1. Case folding touches only ASCII letters, not "[" and "{" or
// full-width letters.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTextCases,
    ::testing::Values(
        SearchCase{"plain", "abcabc", "ca", {}, {}, 3}, SearchCase{"absent", "abcabc", "x", {}, {}, -1},
        SearchCase{"startZeroLikeOne", "abcabc", "abc", 0, {}, 1}, SearchCase{"startOne", "abcabc", "abc", 1, {}, 1},
        SearchCase{"startNegative", "abcabc", "abc", -5, {}, 1},
        SearchCase{"startSkipsFirst", "abcabc", "abc", 2, {}, 4}, SearchCase{"startAtLength", "abcabc", "c", 6, {}, 6},
        SearchCase{"startBeyond", "abcabc", "c", 7, {}, -1}, SearchCase{"emptySoughtGivesOne", "abc", "", {}, {}, 1},
        SearchCase{"emptySoughtIgnoresStart", "abc", "", 3, {}, 1},
        SearchCase{"emptySoughtStartBeyond", "abc", "", 4, {}, -1},
        SearchCase{"emptySoughtEmptyText", "", "", {}, {}, -1}, SearchCase{"emptyText", "", "a", {}, {}, -1},
        SearchCase{"soughtLongerThanText", "ab", "abc", {}, {}, -1},
        SearchCase{"caseSensitiveByDefault", "Hello", "hello", {}, {}, -1},
        SearchCase{"ignoreCase", "xHeLLo", "hello", {}, true, 2},
        SearchCase{"ignoreCaseFalse", "Hello", "hello", {}, false, -1},
        SearchCase{"foldsOnlyLetters", "x[[", "[{", {}, true, -1},
        SearchCase{"foldsLettersAroundAnAnchor", "xA-b", "a-B", {}, true, 2},
        SearchCase{"straddlingTwoCharacters", Gbk("中文"), "\xD0\xCE", {}, {}, -1},
        SearchCase{"trailByteIsNotAnAt", kTrailAt + "@", "@", {}, {}, 3},
        SearchCase{"trailByteIsNotALetterIgnoringCase", kTrailA + "a", "a", {}, true, 3},
        SearchCase{"walkStartsAtTheStartPosition", kTrailAt + "@", "@", 2, {}, 2},
        SearchCase{"doubleByteSoughtAfterDoubleBytes", Gbk("中文中文"), Gbk("文中"), {}, {}, 3},
        SearchCase{"fullWidthLettersKeepTheirCase", Gbk("ＡＢ"), Gbk("ａｂ"), {}, true, -1},
        SearchCase{"leadByteAtEndStillCompared", "ab\x81", "\x81", {}, {}, 3},
        SearchCase{"leadByteAtEndInsideSought", "ab\x81", "b\x81", {}, {}, 2},
        SearchCase{"longDoubleByteRunBeforeMatch", Gbk("中文中文中文中文中文中文") + "x", "x", {}, {}, 25},
        // After a long run of lead bytes only its parity tells where the characters are.
        SearchCase{"evenRunLandsOnMatch", "a" + std::string(17, '\xC4') + "A", "\xC4\x41", {}, {}, 18},
        SearchCase{"oddRunHidesMatch", "a" + std::string(18, '\xC4') + "A", "\xC4\x41", {}, {}, -1},
        SearchCase{"oddRunLeavesTrailingLetterAlone", "a" + std::string(18, '\xC4') + "A", "A", {}, {}, 20},
        SearchCase{"evenRunMakesLetterATrail", "a" + std::string(17, '\xC4') + "A", "A", {}, {}, -1}),
    [](const auto& test) { return std::string(test.param.name); });

class FindTextBackwardCases : public ::testing::TestWithParam<SearchCase> {};

// Start p limits the search to the first p-1 bytes, so a match must end before p. Start 6 on
// "abcabc" leaves "abcab" and finds 1, start 7 leaves all six bytes and finds 4, and start 0 or 1
// leaves nothing. Steps are one character, so overlapping "aa" in "aaa" is last found at 2. An
// omitted ignoreCase keeps the search case-sensitive.
TEST_P(FindTextBackwardCases, FindsLastOccurrenceWhollyBeforeStart) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(FindTextBackward(c.text, c.sought, c.start, c.ignoreCase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FindTextBackwardCases,
                         ::testing::Values(SearchCase{"wholeText", "abcabc", "abc", {}, {}, 4},
                                           SearchCase{"startOneFindsNothing", "abcabc", "a", 1, {}, -1},
                                           SearchCase{"startZeroFindsNothing", "abcabc", "a", 0, {}, -1},
                                           SearchCase{"startBeyondSearchesAll", "abcabc", "abc", 100, {}, 4},
                                           SearchCase{"matchMustEndBeforeStart", "abcabc", "abc", 6, {}, 1},
                                           SearchCase{"matchEndingRightBeforeStart", "abcabc", "abc", 7, {}, 4},
                                           SearchCase{"overlappingOccurrences", "aaa", "aa", {}, {}, 2},
                                           SearchCase{"emptySought", "abc", "", 2, {}, 1},
                                           SearchCase{"emptySoughtEmptyRegion", "abc", "", 1, {}, -1},
                                           SearchCase{"emptyText", "", "", {}, {}, -1},
                                           SearchCase{
                                               "straddlingTwoCharacters", Gbk("中文中文"), "\xD0\xCE", {}, {}, -1},
                                           SearchCase{"trailByteIsNotAnAt", "@" + kTrailAt, "@", {}, {}, 1},
                                           SearchCase{"ignoreCase", "ABCabc", "abc", {}, true, 4},
                                           SearchCase{"ignoreCaseIsExactlyOne", "ABC", "abc", {}, {}, -1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FindText, IgnoreCaseFlagMustBeExactlyOne) {
    std::string text = "ABC", sought = "abc";
    // The fourth argument is a Bool holding 2. Unlike ReplaceSubtext's flag, ignoring case here
    // needs exactly 1, so this search stays case-sensitive and fails.
    Triplet args[] = {Triplet::Text(text.c_str()), Triplet::Text(sought.c_str()), Triplet{}, Triplet::Of(2, kTypeBool)};
    EXPECT_EQ(CallCoreCommand(core::FindText, 4, args).asInt(), -1);
    args[3] = Triplet::Of(1, kTypeBool);
    EXPECT_EQ(CallCoreCommand(core::FindText, 4, args).asInt(), 1);
}

TEST(FindText, NullTextsAreEmptyAndMissingArgumentsAreOmitted) {
    // Null text pointers read as empty texts, and an empty sought text in an empty text is not
    // found.
    Triplet nulls[] = {Triplet::Text(nullptr), Triplet::Text(nullptr)};
    EXPECT_EQ(CallCoreCommand(core::FindText, 2, nulls).asInt(), -1);
    std::string text = "abc";
    Triplet textOnly[] = {Triplet::Text(text.c_str())};
    // A sought text that was not passed is the empty text: found at 1.
    EXPECT_EQ(CallCoreCommand(core::FindText, 1, textOnly).asInt(), 1);
}

TEST(FindText, WrapperAcceptsEveryTextForm) {
    std::string owned = "xxneedle";
    std::string_view view = std::string_view(owned).substr(0, 4); // "xxne", not NUL-terminated
    Text block = Text::Copy("needle");
    // The wrapper takes std::string, std::string_view, Text and C strings alike. The view's search
    // stops at the view's own end, so "needle" is not found in "xxne" even though the bytes after
    // it in owned would match.
    EXPECT_EQ(FindText(owned, block), 3);
    EXPECT_EQ(FindText(view, "ne"), 3);
    EXPECT_EQ(FindText(view, "needle"), -1);
    EXPECT_EQ(FindText(owned.c_str(), std::string("dl")), 6);
}

} // namespace
} // namespace rt
