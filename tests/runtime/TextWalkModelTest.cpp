// The fast double-byte-aware commands against a literal, byte-by-byte rendering of
// their walks, on many generated texts that mix ASCII, lead bytes, long runs of
// double-byte characters and lead bytes at the end.

#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rt {
namespace {

// True for any byte with the top bit set, which the models treat as the lead byte of a two-byte
// character.
bool High(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Compares the first b.size() bytes of a with b, folding only ASCII A to Z when ignoreCase is set.
// Callers must make sure a holds at least that many bytes.
bool Equal(std::string_view a, std::string_view b, bool ignoreCase) {
    for (size_t i = 0; i < b.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (ignoreCase && x >= 'A' && x <= 'Z')
            x += 32;
        if (ignoreCase && y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// Reference search. Forward starts walking at byte p-1 and returns the first match. Backward
// limits the region to p-1 bytes (none when p is 0 or 1) and keeps the last match. Example: "abc"
// with an empty s and p 4 gives begin 3 and end 3, an empty region, and -1.
int32_t ModelSearch(std::string_view t, std::string_view s, std::optional<int32_t> p, bool ignoreCase, bool backward) {
    size_t length = t.size(), begin = 0, end = length;
    if (!backward && p)
        begin = static_cast<size_t>(std::max(*p - 1, 0));
    if (backward && p) {
        size_t b = static_cast<size_t>(std::max(*p - 1, 0));
        end = b == 0 ? 0 : std::min(b, length);
    }
    bool empty = begin >= end;
    if (s.empty())
        return empty ? -1 : 1;
    int32_t found = -1;
    // The walk moves one byte, or two over a lead byte, from begin, so matches only start where
    // the walk lands, and each match must fit wholly before end.
    for (size_t i = begin; !empty && i + s.size() <= end;) {
        if (Equal(t.substr(i), s, ignoreCase)) {
            if (!backward)
                return static_cast<int32_t>(i + 1);
            found = static_cast<int32_t>(i + 1);
        }
        // A lead byte that is the very last byte has just been compared as a possible start; the
        // walk ends there instead of stepping past the text.
        if (High(t[i]) && i + 1 == length)
            break;
        i += High(t[i]) ? 2 : 1;
    }
    return found;
}

// Reference replace. It copies the first p-1 bytes unchanged, then walks the rest. Each match is
// replaced and jumped over, so matches never overlap. The walk stops after k replacements
// (negative k is unlimited) or when fewer than s.size() bytes remain, and the remainder is
// appended as it is.
std::string ModelReplace(std::string_view t, std::string_view s, std::string_view r, int32_t p, int32_t k,
                         bool caseSensitive) {
    size_t skip = static_cast<size_t>(std::max(p - 1, 0));
    // Empty text or sought text, a start at or past the end, or a zero count leave the text
    // untouched.
    if (t.empty() || s.empty() || skip >= t.size() || k == 0)
        return std::string(t);
    std::string out(t.substr(0, skip));
    size_t i = skip;
    int32_t done = 0;
    while (t.size() - i >= s.size() && !(k > 0 && done == k)) {
        if (Equal(t.substr(i), s, !caseSensitive)) {
            out += r;
            i += s.size();
            ++done;
            continue;
        }
        // A non-match copies a whole character. The min trims this to one byte for a lead byte at
        // the very end.
        size_t n = std::min<size_t>(High(t[i]) ? 2 : 1, t.size() - i);
        out += t.substr(i, n);
        i += n;
    }
    return out + std::string(t.substr(i));
}

// Reference split on exact bytes. A piece ends at each separator met on a character boundary. m of
// zero gives nothing, and a negative m never fills. The tail after the last separator is added
// only if it is non-empty and room is left. Example: "a,b,c" with m 2 collects "a" and "b", full()
// then stops the walk, and the tail "c" is dropped.
std::vector<std::string> ModelSplit(std::string_view t, std::string_view d, int32_t m) {
    std::vector<std::string> out;
    if (t.empty() || m == 0)
        return out;
    if (d.empty())
        return {std::string(t)};
    auto full = [&] { return m > 0 && out.size() >= static_cast<size_t>(m); };
    size_t start = 0;
    for (size_t i = 0; i < t.size() && !full();) {
        if (t.size() - i >= d.size() && t.compare(i, d.size(), d) == 0) {
            out.emplace_back(t.substr(start, i - start));
            i += d.size();
            start = i;
            continue;
        }
        if (High(t[i]) && i + 1 == t.size())
            break;
        i += High(t[i]) ? 2 : 1;
    }
    if (start < t.size() && !full())
        out.emplace_back(t.substr(start));
    return out;
}

// Draws random texts, needles and starts from one fixed-seed engine, so every run of a test sees
// the same sequence of inputs.
class Generator {
public:
    // A long text over few bytes, so that every byte of a sought text is common in it:
    // the searches then leave their first strategy for the one meant for common bytes.
    std::string LongText() {
        static constexpr char kBytes[] = {'a', 'b', ',', '\x81', '\xD6', '\xD0'};
        // 2000 to 4999 bytes, each drawn from the six bytes above.
        std::string out(2000 + Below(3000), 'a');
        for (char& c : out)
            c = kBytes[Below(sizeof kBytes)];
        return out;
    }
    std::string Text() {
        static constexpr char kBytes[] = {'a', 'b', 'A', 'B', ',', '@', ' ', '\x81', '\xA1', '\xD6', '\xD0', '\xC4'};
        std::string out;
        // The length is only a target: a run can overshoot it, since up to 19 bytes are appended
        // at once.
        size_t length = Below(48);
        while (out.size() < length) {
            if (Below(6) == 0) // a run of lead bytes, long enough to be scanned a word at a time
                out.append(Below(20), kBytes[7 + Below(5)]);
            else
                out += kBytes[Below(sizeof kBytes)];
        }
        return out;
    }
    // Mostly a piece of the text, so that straddling and aligned occurrences both come up.
    std::string Needle(const std::string& text) {
        // One time in four, or for an empty text, the needle is the first zero to three bytes of a
        // fresh text. It may then be empty or absent from the text.
        if (text.empty() || Below(4) == 0)
            return Text().substr(0, Below(4));
        size_t at = Below(text.size());
        // Otherwise one to three bytes are copied from a random position; substr shortens the
        // needle near the end.
        return text.substr(at, 1 + Below(3));
    }
    std::optional<int32_t> Start(size_t length) {
        // One time in three the start is omitted. Otherwise it runs from -1 to length+2, covering
        // values below 1 and past the end.
        if (Below(3) == 0)
            return std::nullopt;
        return static_cast<int32_t>(Below(length + 4)) - 1;
    }
    // Returns a value in [0, n). n of 0 gives 0, since n-1 would wrap around and give the
    // distribution an inverted range.
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(engine_); }

private:
    std::mt19937 engine_{20240611};
};

// Round counts; the long-text test uses fewer because each of its texts is thousands of bytes.
constexpr int kRounds = 4000;
constexpr int kLongRounds = 200;

TEST(TextWalkModel, FindTextAndFindTextBackwardAgreeWithTheWalk) {
    Generator g;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = g.Text(), sought = g.Needle(text);
        auto start = g.Start(text.size());
        bool ignoreCase = g.Below(3) == 0;
        // ASSERT stops at the first disagreement and prints the text, needle and start, with -99
        // marking an omitted start.
        ASSERT_EQ(call::FindText(text, sought, start, ignoreCase), ModelSearch(text, sought, start, ignoreCase, false))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " start "
            << start.value_or(-99);
        ASSERT_EQ(call::FindTextBackward(text, sought, start, ignoreCase),
                  ModelSearch(text, sought, start, ignoreCase, true))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " start "
            << start.value_or(-99);
    }
}

TEST(TextWalkModel, ReplaceSubtextAgreesWithTheWalk) {
    Generator g;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = g.Text(), sought = g.Needle(text), replacement = g.Text().substr(0, g.Below(4));
        // An omitted start is given to both sides as 1, and count runs from -1, meaning all, up to
        // 3.
        int32_t start = g.Start(text.size()).value_or(1);
        int32_t count = static_cast<int32_t>(g.Below(5)) - 1;
        bool caseSensitive = g.Below(2) == 0;
        Text got = call::ReplaceSubtext(text, sought, replacement, start, count, caseSensitive);
        ASSERT_EQ(got.str(), ModelReplace(text, sought, replacement, start, count, caseSensitive))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " start " << start
            << " count " << count;
    }
}

TEST(TextWalkModel, SplitTextAgreesWithTheWalk) {
    Generator g;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = g.Text(), separator = g.Needle(text);
        int32_t maximum = static_cast<int32_t>(g.Below(6)) - 1; // -1 here stands for unlimited
        // -1 becomes an omitted maximum for the command and is passed as -1 to the model, where a
        // negative maximum never fills.
        TextArray got = call::SplitText(text, separator, maximum < 0 ? std::nullopt : std::optional(maximum));
        std::vector<std::string> pieces;
        for (int64_t i = 0; i < got.size(); ++i)
            pieces.emplace_back(got[i]);
        ASSERT_EQ(pieces, ModelSplit(text, separator, maximum))
            << testing::PrintToString(text) << " / " << testing::PrintToString(separator) << " max " << maximum;
    }
}

} // namespace
} // namespace rt

namespace rt {
namespace {

TEST(TextWalkModel, LongTextsWithCommonBytesAgreeWithTheWalk) {
    Generator g;
    for (int round = 0; round < kLongRounds; ++round) {
        std::string text = g.LongText();
        // Four to six bytes: rarely found as a whole, though each of its bytes is everywhere.
        std::string sought = g.LongText().substr(0, 4 + g.Below(3));
        if (g.Below(2) == 0)
            text += sought; // found only at the very end, more often than not
        auto start = g.Start(text.size());
        std::string context = testing::PrintToString(sought) + " round " + std::to_string(round);
        // Both searches use the commands' default case handling, which the model must match with
        // ignoreCase false.
        ASSERT_EQ(call::FindText(text, sought, start), ModelSearch(text, sought, start, false, false)) << context;
        ASSERT_EQ(call::FindTextBackward(text, sought, start), ModelSearch(text, sought, start, false, true))
            << context;
        // A two- or three-byte prefix of sought serves as both the replacement target and the
        // separator.
        std::string separator = sought.substr(0, 2 + g.Below(2));
        // Omitted start and count must behave like the model's start 1 and unlimited count.
        ASSERT_EQ(call::ReplaceSubtext(text, separator, "#", {}, {}, true).str(),
                  ModelReplace(text, separator, "#", 1, -1, true))
            << context;
        TextArray pieces = call::SplitText(text, separator);
        std::vector<std::string> got;
        for (int64_t i = 0; i < pieces.size(); ++i)
            got.emplace_back(pieces[i]);
        // An omitted maximum must behave like the model's unlimited -1.
        ASSERT_EQ(got, ModelSplit(text, separator, -1)) << context;
    }
}

} // namespace
} // namespace rt
