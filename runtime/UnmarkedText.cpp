/*
 * Guesses whether text with no encoding mark is UTF-8 or GBK by voting line by line, and converts
 * it to GBK when UTF-8 wins. Each line's UTF-8 shape (ShapeOf) and whether it survives a GBK round
 * trip exactly (IsExactGbk) decide its vote. Lines of plain ASCII abstain.
 */
#include "UnmarkedText.h"

#include "Gbk.h"

#include <algorithm>

namespace rt {
namespace {

// The shape of a line as UTF-8.
enum class Utf8Shape {
    Ascii,   // no byte from 0x80
    Short,   // well-formed, every multi-byte sequence two bytes long
    Long,    // well-formed, with a sequence of three or four bytes
    Invalid, // not UTF-8
};

Utf8Shape ShapeOf(std::string_view s) {
    Utf8Shape shape = Utf8Shape::Ascii;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Well-formed sequences only: no overlong forms, no surrogates, nothing past U+10FFFF.
        size_t n = 0;
        // low and high bound only the second byte, chosen by the first: E0 needs A0..BF to rule
        // out overlong forms, ED needs 80..9F to exclude surrogates, and F0 needs 90..BF and F4
        // 80..8F to stay within U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Utf8Shape::Invalid;
        }
        // A sequence cut off by the line's end makes the whole line Invalid.
        if (i + n > s.size())
            return Utf8Shape::Invalid;
        for (size_t k = 1; k < n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
                return Utf8Shape::Invalid;
        }
        // Long outranks Short: one three-byte sequence makes the line Long whatever follows.
        if (n > 2)
            shape = Utf8Shape::Long;
        else if (shape == Utf8Shape::Ascii)
            shape = Utf8Shape::Short;
        i += n;
    }
    return shape;
}

} // namespace

bool IsExactGbk(std::string_view bytes) {
    // Text holding a NUL byte is never taken as GBK.
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    std::string utf8 = GbkToUtf8(bytes);
    // Exact means that decoding and re-encoding gives back the same bytes. An empty decode counts
    // as failure.
    return !utf8.empty() && Utf8ToGbk(utf8) == bytes;
}

bool UnmarkedTextIsUtf8(std::string_view text) {
    size_t utf8Votes = 0, gbkVotes = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Splitting on either \r or \n makes \r\n yield an empty line between them, which ShapeOf
        // calls Ascii, so it abstains.
        start = end + 1;
        Utf8Shape shape = ShapeOf(line);
        if (shape == Utf8Shape::Ascii)
            continue;
        const bool gbk = IsExactGbk(line);
        // A Short line that is also exact GBK is ambiguous and casts no vote, as does an Invalid
        // line that is not GBK.
        if (shape == Utf8Shape::Long || (shape == Utf8Shape::Short && !gbk))
            ++utf8Votes;
        else if (shape == Utf8Shape::Invalid && gbk)
            ++gbkVotes;
    }
    // Ties, including text with no non-ASCII line, count as GBK, so UnmarkedTextToGbk leaves such
    // text unchanged.
    return utf8Votes > gbkVotes;
}

std::string UnmarkedTextToGbk(std::string_view text) {
    return UnmarkedTextIsUtf8(text) ? Utf8ToGbk(text) : std::string(text);
}

} // namespace rt
