// FindText and FindTextBackward: byte-exact or ASCII-case-folding search that
// only reports positions the double-byte walk lands on.

#include "CharWalk.h"
#include "CommandResults.h"
#include "CoreCommands.h"
#include "NeedleFinder.h"

#include <algorithm>

namespace rt::core {
namespace {

constexpr int32_t kNotFound = -1;

struct SearchArguments {
    std::string_view text;
    std::string_view sought;
    std::optional<int32_t> start;
    bool ignoreCase;
};

SearchArguments ReadSearchArguments(int32_t count, const Triplet* args) {
    Triplet ignoreCase = Arg(count, args, 3);
    // Only a flag that is exactly true folds case.
    return {TextArgument(count, args, 0), TextArgument(count, args, 1), OptionalInt(count, args, 2),
            ignoreCase.given() && ignoreCase.low() == 1};
}

size_t SkippedBytes(int32_t start) { return start > 1 ? static_cast<size_t>(start) - 1 : 0; }

int32_t Position(size_t offset) { return static_cast<int32_t>(offset + 1); }

int32_t SearchForward(const SearchArguments& a) {
    size_t length = a.text.size();
    size_t origin = a.start ? SkippedBytes(*a.start) : 0;
    if (origin >= length)
        return kNotFound;
    if (a.sought.empty())
        return 1;
    NeedleFinder finder(a.sought, a.ignoreCase);
    CharWalk walk(a.text.data(), origin);
    for (size_t from = origin;;) {
        size_t q = finder.Next(a.text.data(), from, length);
        if (q == NeedleFinder::npos)
            return kNotFound;
        if (walk.LandsOn(q))
            return Position(q);
        from = q + 1;
    }
}

int32_t SearchBackward(const SearchArguments& a) {
    size_t length = a.text.size();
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
    CharWalk walk(a.text.data(), 0);
    int32_t last = kNotFound;
    for (size_t from = 0;;) {
        size_t q = finder.Next(a.text.data(), from, regionEnd);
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
