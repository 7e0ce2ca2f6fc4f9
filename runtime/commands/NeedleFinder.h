#pragma once

// Byte-level occurrences of a sought text, exactly or ignoring the case of the
// ASCII letters only. Whether an occurrence lies on a character boundary is the
// caller's question (CharWalk).

#include <cstddef>
#include <string_view>

namespace rt::core {

inline bool IsAsciiLetter(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
inline unsigned char FoldAscii(unsigned char c) { return IsAsciiLetter(c) ? (c | 0x20) : c; }

class NeedleFinder {
public:
    static constexpr size_t npos = std::string_view::npos;

    // The needle must outlive the finder.
    NeedleFinder(std::string_view needle, bool ignoreCase);

    // The first occurrence that starts at or after `from` and ends at or before `end`, or npos.
    size_t Next(const char* text, size_t from, size_t end) const;

    size_t size() const { return needle_.size(); }

private:
    bool FoldedEqual(const char* at) const;

    std::string_view needle_;
    bool fold_;
    // With folding: the needle's first byte that is not a letter (exact anchor), or npos.
    size_t anchor_ = npos;
};

} // namespace rt::core
