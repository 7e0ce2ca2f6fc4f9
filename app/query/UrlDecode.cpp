#include "UrlDecode.h"

#include "CodePageText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

namespace {

// The value of one escape digit: its place in "0123456789ABCDEF" after upper-casing,
// -2 for any other byte.
int32_t DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -2;
}

} // namespace

// Replies run to hundreds of kilobytes, so the bytes are walked directly rather than cut
// out one command call at a time; the digit rule is the same.
rt::Text UrlDecode(const rt::call::TextArg& text, bool utf8) {
    std::string_view in = text.triplet().text();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // The bytes up to the next escape go over in one piece.
        const size_t escape = std::min(in.find('%', i), in.size());
        out.append(in.substr(i, escape - i));
        i = escape;
        if (i == in.size())
            break;
        auto digit = [&](size_t at) { return at < in.size() ? DigitValue(static_cast<unsigned char>(in[at])) : 0; };
        auto decoded = static_cast<uint8_t>(16 * digit(i + 1) + digit(i + 2));
        if (decoded != 0)
            out += static_cast<char>(decoded);
        i += 2;
    }
    if (utf8)
        return Utf8TextToGbk(out);
    return rt::Text::Copy(out);
}

} // namespace app
