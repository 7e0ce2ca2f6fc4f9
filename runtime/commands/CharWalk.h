#pragma once

// The double-byte-aware walk over a GBK text, done fast.
//
// The walk starts at an origin and steps one byte over a byte below 0x80 and two
// bytes over a byte with the high bit set (a lead byte and its trail byte), so it
// never lands inside a double-byte character. Rather than stepping byte by byte,
// the commands find candidates with a plain byte search and ask the walk whether it
// would land on them.
//
// That question has a cheap answer: the position right after a byte below 0x80 is
// always landed on (that byte is either a character of its own or the trail of one),
// so only the run of high-bit bytes just before a candidate matters: the walk lands
// on it when the run has even length. The run is found by scanning back eight bytes
// at a time, never further back than the last position already known to be landed
// on, so a whole search costs at most one extra pass over the text.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rt::core {

inline bool IsLeadByte(unsigned char c) { return (c & 0x80) != 0; }

// The start of the run of high-bit bytes that ends at `end`, not going below `floor`.
inline size_t HighBitRunStart(const unsigned char* text, size_t floor, size_t end) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = end;
    if constexpr (std::endian::native == std::endian::little) {
        while (i - floor >= 8) {
            uint64_t word;
            std::memcpy(&word, text + i - 8, 8);
            uint64_t clear = ~word & kHighBits; // one bit per byte below 0x80
            if (clear != 0) {
                int highestByte = (63 - std::countl_zero(clear)) / 8;
                return i - 8 + static_cast<size_t>(highestByte) + 1;
            }
            i -= 8;
        }
    }
    while (i > floor && IsLeadByte(text[i - 1]))
        --i;
    return i;
}

class CharWalk {
public:
    CharWalk(const char* text, size_t origin) : text_(reinterpret_cast<const unsigned char*>(text)), known_(origin) {}

    // Whether the walk lands on position q (q at or after the last landing asked about).
    bool LandsOn(size_t q) {
        size_t runStart = HighBitRunStart(text_, known_, q);
        bool lands = ((q - runStart) & 1) == 0;
        // When q is a trail byte, the character ends right after it.
        known_ = lands ? q : q + 1;
        return lands;
    }

    // The walk jumps: after a match it goes on right behind it.
    void ContinueAt(size_t position) { known_ = position; }

private:
    const unsigned char* text_;
    size_t known_; // a position the walk is known to land on
};

} // namespace rt::core
