/*
 * Turns the bytes of a number file into GBK text with CRLF line ends: a leading UTF-8 byte-order
 * mark is dropped and forces conversion from UTF-8, otherwise bytes that pass LooksLikeUtf8 are
 * converted and anything else is taken as GBK already.
 */
#include "NumberFile.h"

#include "runtime/Gbk.h"

namespace app {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// True when the bytes are well-formed UTF-8 and hold at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view s) {
    bool multiByte = false;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        if (n == 2 && c < 0xC2)
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        multiByte |= n > 1;
        i += n;
    }
    // Pure ASCII answers false and is left as it is, since its bytes read the same in GBK.
    return multiByte;
}

std::string ToCrlf(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        // Example: "a\nb\r\n" becomes "a\r\nb\r\n"; an existing CRLF gets no second CR.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            out += '\r';
        out += s[i];
    }
    return out;
}

} // namespace

std::string NormaliseNumberFile(std::string_view bytes) {
    bool bom = bytes.starts_with(kUtf8Bom);
    if (bom)
        bytes.remove_prefix(kUtf8Bom.size());
    if (bom || LooksLikeUtf8(bytes))
        return ToCrlf(rt::Utf8ToGbk(bytes));
    return ToCrlf(bytes);
}

} // namespace app
