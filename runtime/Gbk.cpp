#include "Gbk.h"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

namespace rt {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    if (c) {
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(c.get(), "?", 1, &status);
    }
    return c;
}

// Converters are not thread-safe; each thread keeps its own.
UConverter* GbkConverter() {
    thread_local Converter converter = Open("windows-936");
    return converter.get();
}

UConverter* Gb18030Converter() {
    thread_local Converter converter = Open("gb18030");
    return converter.get();
}

UConverter* Utf8Converter() {
    thread_local Converter converter = Open("UTF-8");
    return converter.get();
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

std::string Convert(UConverter* to, UConverter* from, std::string_view in) {
    if (in.empty() || !to || !from)
        return {};
    std::string out(in.size() * 3 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(from);
    ucnv_resetFromUnicode(to);
    std::vector<UChar> pivot(in.size() + 1);
    const char* src = in.data();
    UChar* target = pivot.data();
    ucnv_toUnicode(from, &target, pivot.data() + pivot.size(), &src, in.data() + in.size(), nullptr, true, &status);
    if (U_FAILURE(status))
        return {};
    const UChar* usrc = pivot.data();
    char* dst = out.data();
    status = U_ZERO_ERROR;
    ucnv_fromUnicode(to, &dst, out.data() + out.size(), &usrc, target, nullptr, true, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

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
        if (i + n > s.size())
            return Utf8Shape::Invalid;
        for (size_t k = 1; k < n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
                return Utf8Shape::Invalid;
        }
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
    if (IsAscii(bytes))
        return bytes.find('\0') == std::string_view::npos;
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    std::string utf8 = Convert(Utf8Converter(), GbkConverter(), bytes);
    return !utf8.empty() && Convert(GbkConverter(), Utf8Converter(), utf8) == bytes;
}

bool UnmarkedTextIsUtf8(std::string_view text) {
    size_t utf8Votes = 0, gbkVotes = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        Utf8Shape shape = ShapeOf(line);
        if (shape == Utf8Shape::Ascii)
            continue;
        const bool gbk = IsExactGbk(line);
        if (shape == Utf8Shape::Long || (shape == Utf8Shape::Short && !gbk))
            ++utf8Votes;
        else if (shape == Utf8Shape::Invalid && gbk)
            ++gbkVotes;
    }
    return utf8Votes > gbkVotes;
}

std::string UnmarkedTextToGbk(std::string_view text) {
    return UnmarkedTextIsUtf8(text) ? Utf8ToGbk(text) : std::string(text);
}

std::string Utf8ToGbk(std::string_view utf8) { return Convert(GbkConverter(), Utf8Converter(), utf8); }
std::string GbkToUtf8(std::string_view gbk) { return Convert(Utf8Converter(), GbkConverter(), gbk); }

std::string PathFromSystem(std::string_view utf8) {
    return IsAscii(utf8) ? std::string(utf8) : Convert(Gb18030Converter(), Utf8Converter(), utf8);
}

std::string PathToSystem(std::string_view runtimePath) {
    return IsAscii(runtimePath) ? std::string(runtimePath) : Convert(Utf8Converter(), Gb18030Converter(), runtimePath);
}

} // namespace rt
