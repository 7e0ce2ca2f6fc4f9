/*
 * Checks, repairs and measures UTF-8 with one hand-written decoder, Decode, shared by IsValidUtf8,
 * SanitizeUtf8 and DisplayWidth; conversion to UTF-16 goes through ICU. Decode moves forward one
 * code point at a time and, on a bad sequence, by one byte, so the caller resumes at the next
 * byte. Utf16Length and ToUtf16 expect text already made valid.
 */
#include "Utf8.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>

namespace office::engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above every decoded value, which never exceeds 0x10FFFF, so failure can travel in the same
// return value.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at text[pos], advancing pos; kInvalid (and one byte of
// progress) for an ill-formed sequence: overlong forms, surrogates and values
// past U+10FFFF are ill-formed.
char32_t Decode(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t extra;
    char32_t cp;
    char32_t minimum;
    // The lead byte's high bits give the number of continuation bytes and its low bits the top of
    // the code point; minimum is the smallest value that needs this many bytes.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    // Refuses a sequence whose last byte would fall at or past the end. Example: "\xE2\x82" alone
    // fails here, then "\x82" fails as a lead byte, so SanitizeUtf8 writes two U+FFFD.
    if (pos + extra >= text.size()) {
        ++pos;
        return kInvalid;
    }
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Example: C0 80 decodes to 0, below the minimum 0x80, and is refused as overlong.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += extra + 1;
    return cp;
}

// cp is at most 0x10FFFF here, so four bytes always suffice.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsWide(char32_t cp) {
    struct Span {
        char32_t first, last;
    };
    // East Asian Wide and Fullwidth blocks: Hangul Jamo, CJK radicals to Yi,
    // Hangul syllables, compatibility ideographs, vertical and small forms,
    // full-width forms and the supplementary ideograph planes.
    static constexpr Span kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x20000, 0x3FFFD},
    };
    for (const Span& span : kWide)
        if (cp >= span.first && cp <= span.last)
            return true;
    return false;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        // ASCII bytes skip Decode.
        if (static_cast<uint8_t>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (Decode(text, pos) == kInvalid)
            return false;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = Decode(text, pos);
        AppendUtf8(out, cp == kInvalid ? kReplacement : cp);
    }
    return out;
}

// Counts lead bytes only; a four-byte lead stands for a code point beyond U+FFFF, which UTF-16
// stores as a surrogate pair. Example: "a€😀" gives 1 + 1 + 2 = 4.
size_t Utf16Length(std::string_view validUtf8) {
    size_t units = 0;
    for (char c : validUtf8) {
        auto b = static_cast<uint8_t>(c);
        if ((b & 0xC0) != 0x80)
            units += (b >= 0xF0) ? 2 : 1;
    }
    return units;
}

std::u16string ToUtf16(std::string_view validUtf8) {
    std::u16string out(validUtf8.size(), u'\0'); // never more units than bytes
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, validUtf8.data(),
                         static_cast<int32_t>(validUtf8.size()), kReplacement, nullptr, &status);
    // On an ICU error the result is empty rather than partly filled.
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(written) : 0);
    return out;
}

// Example: "ab\n漢字" gives max(2, 2 + 2) = 4; a tab adds nothing.
double DisplayWidth(std::string_view validUtf8) {
    double widest = 0;
    double line = 0;
    for (size_t pos = 0; pos < validUtf8.size();) {
        char32_t cp = Decode(validUtf8, pos);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (cp >= 0x20 && cp != 0x7F) {
            line += IsWide(cp) ? 2 : 1;
        }
    }
    return std::max(widest, line);
}

} // namespace office::engine
