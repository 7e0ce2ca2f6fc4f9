// ReplaceSubtext and SplitText: both walk the text double-byte aware and jump
// right behind every occurrence they act on.

#include "CharWalk.h"
#include "CommandResults.h"
#include "CoreCommands.h"
#include "NeedleFinder.h"
#include "TextBuffer.h"

#include <vector>

namespace rt::core {

// Replaces occurrences of argument 1 in argument 0 with argument 2, starting at the 1-based byte
// in argument 3 and stopping after argument 4 replacements. The unmatched stretches between
// matches are copied unchanged. For example, "aXaXa" with "X" replaced by "YY" and limit 1 gives
// "aYYaXa".
void ReplaceSubtext(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    std::string_view sought = TextArgument(count, args, 1);
    std::string_view replacement = TextArgument(count, args, 2);
    int32_t start = OptionalInt(count, args, 3).value_or(1);
    int32_t limit = OptionalInt(count, args, 4).value_or(-1); // negative: every occurrence
    bool caseSensitive = Arg(count, args, 5).asBool();        // omitted reads as false

    // Start values 0 and 1 both search from byte 0, and start 3 skips two bytes. The skipped bytes
    // are still copied into the result, because copying begins at 0.
    size_t origin = start > 1 ? static_cast<size_t>(start) - 1 : 0;
    // Empty text, an empty sought text, a start past the end or a limit of zero all answer the
    // text unchanged.
    if (text.empty() || sought.empty() || origin >= text.size() || limit == 0)
        return ReturnText(result, text);

    // The result only outgrows the text when the replacement is the longer one.
    TextBuffer out(text.size() + (replacement.size() > sought.size() ? text.size() / 4 : 0));
    // The finder's second argument means ignore case, so it receives the inverse of the
    // case-sensitive flag.
    NeedleFinder finder(sought, !caseSensitive);
    CharWalk walk(text.data(), origin);
    size_t copied = 0;
    int32_t replaced = 0;
    for (size_t from = origin; limit < 0 || replaced < limit;) {
        size_t q = finder.Next(text.data(), from, text.size());
        if (q == NeedleFinder::npos)
            break;
        // A hit that does not fall on a character start the walk reaches, such as the second byte
        // of a double-byte character, is not replaced. The search then resumes one byte further
        // on.
        if (!walk.LandsOn(q)) {
            from = q + 1;
            continue;
        }
        out.Append(text.substr(copied, q - copied));
        out.Append(replacement);
        // Jumping past the whole match keeps matches from overlapping. Replacing "aa" in "aaa"
        // acts once and leaves the final "a".
        copied = from = q + sought.size();
        walk.ContinueAt(from);
        ++replaced;
    }
    out.Append(text.substr(copied));
    ReturnTextBlock(result, out.Release());
}

// Splits argument 0 at the separator in argument 1 (a comma when it is not given). Argument 2 caps
// the number of elements.
void SplitText(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    Triplet separatorArg = Arg(count, args, 1);
    std::string_view separator = separatorArg.given() ? separatorArg.text() : ",";
    std::optional<int32_t> maximum = OptionalInt(count, args, 2);
    // A negative maximum counts as zero and gives an empty array.
    if (maximum && *maximum < 0)
        maximum = 0;

    *result = Triplet::Pointer(nullptr, kTypeText | kArrayFlag);
    if (text.empty() || maximum == 0) {
        result->value = reinterpret_cast<uintptr_t>(NewEmptyArrayBlock());
        return;
    }
    std::vector<std::string_view> elements;
    // An empty separator yields the whole text as the only element.
    if (separator.empty()) {
        elements.push_back(text);
    } else {
        auto reachedMaximum = [&] { return maximum && elements.size() >= static_cast<size_t>(*maximum); };
        NeedleFinder finder(separator, false);
        CharWalk walk(text.data(), 0);
        size_t elementStart = 0;
        // "a,,b," gives "a", "" and "b". With maximum 2, "a,b,c" gives "a" and "b", and the rest
        // is dropped.
        for (size_t from = 0; !reachedMaximum();) {
            size_t q = finder.Next(text.data(), from, text.size());
            if (q == NeedleFinder::npos)
                break;
            if (!walk.LandsOn(q)) {
                from = q + 1;
                continue;
            }
            elements.push_back(text.substr(elementStart, q - elementStart));
            elementStart = from = q + separator.size();
            walk.ContinueAt(from);
        }
        // A trailing separator adds no empty element.
        if (elementStart < text.size() && !reachedMaximum())
            elements.push_back(text.substr(elementStart));
    }
    result->value = reinterpret_cast<uintptr_t>(NewTextArrayBlock(elements));
}

} // namespace rt::core
