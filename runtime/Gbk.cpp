/*
 * Converts text between UTF-8 and GBK or GB18030 through ICU, using UTF-16 as the go-between. Each
 * thread opens its own converters on first use and keeps them, so Convert resets them before every
 * call. Characters the target cannot hold become "?", and paths made only of ASCII bytes skip
 * conversion entirely.
 */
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

// The status is reset after opening so that a warning left by ucnv_open cannot affect
// setSubstChars. A failed open yields a null converter, and Convert then answers the empty text.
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
    // In these encoding pairs no input byte needs more than three output bytes. For example, a
    // 2-byte GBK character becomes at most 3 UTF-8 bytes, well within the 22 bytes allotted here.
    // Any failing status, overflow included, answers the empty text.
    std::string out(in.size() * 3 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(from);
    ucnv_resetFromUnicode(to);
    // One input byte decodes to at most one UTF-16 unit, so in.size() units are enough.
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

} // namespace

std::string Utf8ToGbk(std::string_view utf8) { return Convert(GbkConverter(), Utf8Converter(), utf8); }
std::string GbkToUtf8(std::string_view gbk) { return Convert(Utf8Converter(), GbkConverter(), gbk); }

std::string PathFromSystem(std::string_view utf8) {
    return IsAscii(utf8) ? std::string(utf8) : Convert(Gb18030Converter(), Utf8Converter(), utf8);
}

std::string PathToSystem(std::string_view runtimePath) {
    return IsAscii(runtimePath) ? std::string(runtimePath) : Convert(Utf8Converter(), Gb18030Converter(), runtimePath);
}

} // namespace rt
