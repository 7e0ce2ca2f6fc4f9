/*
 * Walks the bytes one well-formed UTF-8 sequence at a time. IsUtf8 fails at the first position
 * where no sequence starts. ShownBytes copies each sequence as it is, but writes a bad byte or a
 * control byte as \xHH and moves on by one byte.
 */
#include "Utf8Bytes.h"

namespace app {
namespace {

// The length of the well-formed UTF-8 sequence at the start of the bytes, 0 when there is none.
size_t Utf8SequenceLength(std::string_view bytes) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, which rules out overlong forms; after ED
        // it may be at most 9F, which rules out surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs at least 90 (not overlong) and F4 at most 8F (nothing past U+10FFFF).
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end counts as none: "\xE4\xB8" alone has length 3 but only 2
    // bytes, so it gives 0.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t length = Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string ShownBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    while (!bytes.empty()) {
        size_t length = Utf8SequenceLength(bytes);
        auto c = static_cast<unsigned char>(bytes[0]);
        // A newline byte 0x0A becomes "\x0a", as does DEL 0x7F.
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
            shown.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 0xF]);
            // Stepping one byte past a bad lead lets the next byte start a fresh sequence.
            length = 1;
        } else {
            shown.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return shown;
}

} // namespace app
