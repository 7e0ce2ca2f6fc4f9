// FindText and FindTextBackward: byte-exact or ASCII-case-folding search that
// only reports positions the double-byte walk lands on.

#include "CharWalk.h"
#include "CommandResults.h"
#include "CoreCommands.h"
#include "NeedleFinder.h"

#include <algorithm>
#include <cstring>

namespace rt::core {
namespace {

constexpr int32_t kNotFound = -1;

struct SearchArguments {
    const char* text; // its length is measured only where needed
    std::string_view sought;
    std::optional<int32_t> start;
    bool ignoreCase;
};

SearchArguments ReadSearchArguments(int32_t count, const Triplet* args) {
    Triplet ignoreCase = Arg(count, args, 3);
    // Only a flag that is exactly true folds case.
    return {Arg(count, args, 0).text(), TextArgument(count, args, 1), OptionalInt(count, args, 2),
            ignoreCase.given() && ignoreCase.low() == 1};
}

size_t SkippedBytes(int32_t start) { return start > 1 ? static_cast<size_t>(start) - 1 : 0; }

int32_t Position(size_t offset) { return static_cast<int32_t>(offset + 1); }

// The forward search never measures the whole text: on a long text the sought one is
// usually found early, and otherwise the scan finds the text's end by itself.
int32_t SearchForward(const SearchArguments& a) {
    size_t origin = a.start ? SkippedBytes(*a.start) : 0;
    if (::strnlen(a.text, origin + 1) <= origin)
        return kNotFound; // nothing left after the skipped bytes
    if (a.sought.empty())
        return 1;
    NeedleFinder finder(a.sought, a.ignoreCase);
    CharWalk walk(a.text, origin);
    for (size_t from = origin;;) {
        size_t q = finder.NextInString(a.text, from);
        if (q == NeedleFinder::npos)
            return kNotFound;
        if (walk.LandsOn(q))
            return Position(q);
        from = q + 1;
    }
}

int32_t SearchBackward(const SearchArguments& a) {
    size_t length = std::strlen(a.text);
    size_t regionEnd = length;
    if (a.start) {
        size_t before = SkippedBytes(*a.start);
        regionEnd = std::min(before, length);
    }
    if (regionEnd == 0)
        return kNotFound;
    if (a.sought.empty())
        return 1;
    NeedleFinder finder(a.sought, a.ignoreCase);
    CharWalk walk(a.text, 0);
    int32_t last = kNotFound;
    for (size_t from = 0;;) {
        size_t q = finder.Next(a.text, from, regionEnd);
        if (q == NeedleFinder::npos)
            return last;
        if (walk.LandsOn(q))
            last = Position(q);
        from = q + 1;
    }
}

} // namespace

void FindText(Triplet* result, int32_t count, const Triplet* args) {
    ReturnInt(result, SearchForward(ReadSearchArguments(count, args)));
}

void FindTextBackward(Triplet* result, int32_t count, const Triplet* args) {
    ReturnInt(result, SearchBackward(ReadSearchArguments(count, args)));
}

} // namespace rt::core
