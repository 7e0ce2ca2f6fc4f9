#pragma once

// Byte-level occurrences of a sought text, exactly or ignoring the case of the
// ASCII letters only. Whether an occurrence lies on a character boundary is the
// caller's question (CharWalk).
//
// An exact search starts by scanning for the sought text's rarest byte (memchr, or
// strchr when the text's length is not known, which saves measuring it first) and
// comparing around each hit. Should that byte turn out to be common in this text,
// it switches for good to testing sixteen start positions at a time against two of
// the sought text's bytes (SSE2) and comparing only where both match. A folding
// search anchors on a byte whose case cannot vary, or scans for the first letter in
// either case.
//
// A finder serves one search over one text; it keeps what it learnt about that text.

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
    size_t Next(const char* text, size_t from, size_t end);
    // The same in a NUL-terminated text of unknown length; `from` must not lie past its NUL.
    size_t NextInString(const char* text, size_t from);

    size_t size() const { return needle_.size(); }

private:
    size_t AnchorScan(const char* text, size_t from, size_t lastStart);
    size_t PairScan(const char* text, size_t from, size_t lastStart) const;
    size_t FoldScan(const char* text, size_t from, size_t lastStart) const;
    bool FoldedEqual(const char* at) const;
    void CountMiss(size_t scanned);

    std::string_view needle_;
    bool fold_ = false;
    // Exact search: the rarest byte's index, and a second one for the pair test.
    size_t anchor_ = 0;
    size_t partner_ = 0;
    // Folding: the needle's first byte that is not a letter, or npos.
    size_t foldAnchor_ = npos;
    // What the anchor scan has seen; dense once hits that are no match come often.
    size_t misses_ = 0;
    size_t scanned_ = 0;
    bool dense_ = false;
    size_t length_ = npos; // the text's length, once measured
};

} // namespace rt::core
