// Code-page conversions between multi-byte text (UTF-8 or GBK, code pages 65001
// and 936) and UTF-16. GBK goes through ICU's "windows-936" converter; characters
// GBK cannot hold become the default character ("?" unless the caller gives one).
//
// Both functions keep the size-query contract: with an output size of 0 they
// answer the units needed; otherwise they write the whole result or fail with
// ERROR_INSUFFICIENT_BUFFER and write nothing. A length of -1 means a
// NUL-terminated input whose terminator is converted too.

#include "Kernel32.h"
#include "LastError.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace kernel32 {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters keep state, so each thread has its own.
UConverter* GbkConverter() {
    thread_local Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        return Converter(ucnv_open("windows-936", &status));
    }();
    return converter.get();
}

// The input's length in units: -1 measures up to and including the terminator.
template <class Char> std::optional<size_t> InputLength(const Char* text, int length) {
    if (!text || length == 0 || length < -1)
        return std::nullopt;
    size_t units = length > 0 ? static_cast<size_t>(length) : std::char_traits<Char>::length(text) + 1;
    if (units > static_cast<size_t>(INT_MAX))
        return std::nullopt;
    return units;
}

// ICU takes 32-bit capacities; a result that does not fit fails as too large.
int32_t Capacity(size_t units) { return static_cast<int32_t>(std::min<size_t>(units, INT32_MAX)); }

// Records why a conversion failed and answers no result.
std::nullopt_t ConversionFailed(UErrorCode status) {
    SetThreadError(status == U_BUFFER_OVERFLOW_ERROR ? win::ERROR_INSUFFICIENT_BUFFER
                                                     : win::ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
}

// Hands a converted result to the caller under the size-query contract.
template <class Char> int Deliver(const std::basic_string<Char>& converted, Char* output, int outputSize) {
    int needed = static_cast<int>(converted.size());
    if (outputSize == 0)
        return needed;
    if (needed > outputSize)
        return Fail(win::ERROR_INSUFFICIENT_BUFFER, 0);
    std::copy(converted.begin(), converted.end(), output);
    return needed;
}

// --- UTF-8 ----------------------------------------------------------------------------

// Ill-formed sequences become U+FFFD unless `strict`, which makes them fail.
std::optional<std::u16string> Utf8ToUtf16(const char* text, size_t length, bool strict) {
    std::u16string out(length, u'\0'); // never more units than bytes
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), Capacity(out.size()), &written, text, static_cast<int32_t>(length),
                         strict ? U_SENTINEL : 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return ConversionFailed(status);
    out.resize(static_cast<size_t>(written));
    return out;
}

// Unpaired surrogates become U+FFFD unless `strict`, which makes them fail.
std::optional<std::string> Utf16ToUtf8(const char16_t* text, size_t length, bool strict) {
    std::string out(length * 3, '\0'); // never more than three bytes per unit
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), Capacity(out.size()), &written, text, static_cast<int32_t>(length),
                       strict ? U_SENTINEL : 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return ConversionFailed(status);
    out.resize(static_cast<size_t>(written));
    return out;
}

// --- GBK ------------------------------------------------------------------------------

std::optional<std::u16string> GbkToUtf16(const char* text, size_t length, bool strict) {
    UConverter* converter = GbkConverter();
    if (!converter)
        return ConversionFailed(U_MISSING_RESOURCE_ERROR);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, strict ? UCNV_TO_U_CALLBACK_STOP : UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                        nullptr, &status);
    std::u16string out(length + 1, u'\0'); // one unit per byte at most, plus ICU's terminator
    status = U_ZERO_ERROR;
    int32_t written =
        ucnv_toUChars(converter, out.data(), Capacity(out.size()), text, static_cast<int32_t>(length), &status);
    if (U_FAILURE(status))
        return ConversionFailed(status);
    out.resize(static_cast<size_t>(written));
    return out;
}

struct Substitution {
    bool used = false;
};

// Substitutes the converter's substitution bytes and notes that it did.
void NoteAndSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                       UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    static_cast<Substitution*>(const_cast<void*>(context))->used = true;
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
}

// The default character's bytes: its first (possibly double-byte) character, or "?".
std::string DefaultCharacter(const char* defaultChar) {
    if (!defaultChar || defaultChar[0] == '\0')
        return "?";
    bool doubleByte = static_cast<unsigned char>(defaultChar[0]) >= 0x81 && defaultChar[1] != '\0';
    return std::string(defaultChar, doubleByte ? 2 : 1);
}

std::optional<std::string> Utf16ToGbk(const char16_t* text, size_t length, const char* defaultChar, bool& usedDefault) {
    UConverter* converter = GbkConverter();
    if (!converter)
        return ConversionFailed(U_MISSING_RESOURCE_ERROR);
    std::string substitute = DefaultCharacter(defaultChar);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter, substitute.data(), static_cast<int8_t>(substitute.size()), &status);
    if (U_FAILURE(status))
        return ConversionFailed(status);
    Substitution substitution;
    ucnv_setFromUCallBack(converter, NoteAndSubstitute, &substitution, nullptr, nullptr, &status);
    // Two bytes per unit at most (a surrogate pair becomes one default character).
    std::string out(length * 2 + 1, '\0');
    int32_t written =
        ucnv_fromUChars(converter, out.data(), Capacity(out.size()), text, static_cast<int32_t>(length), &status);
    UErrorCode restoreStatus = U_ZERO_ERROR; // the context above is about to go out of scope
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &restoreStatus);
    if (U_FAILURE(status))
        return ConversionFailed(status);
    out.resize(static_cast<size_t>(written));
    usedDefault = substitution.used;
    return out;
}

} // namespace
} // namespace kernel32

using namespace kernel32;

// --- MultiByteToWideChar ---------------------------------------------------------------
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR output, int outputSize) {
    auto length = InputLength(text, textLength);
    if (!length || outputSize < 0 || (outputSize > 0 && !output))
        return Fail(win::ERROR_INVALID_PARAMETER, 0);
    bool strict = (flags & win::MB_ERR_INVALID_CHARS) != 0;
    std::optional<std::u16string> converted;
    if (codePage == win::CP_UTF8) {
        if (flags & ~win::MB_ERR_INVALID_CHARS)
            return Fail(win::ERROR_INVALID_FLAGS, 0);
        converted = Utf8ToUtf16(text, *length, strict);
    } else if (codePage == win::CP_GBK) {
        if (flags & ~(win::MB_ERR_INVALID_CHARS | win::MB_PRECOMPOSED))
            return Fail(win::ERROR_INVALID_FLAGS, 0);
        converted = GbkToUtf16(text, *length, strict);
    } else {
        return Fail(win::ERROR_INVALID_PARAMETER, 0);
    }
    if (!converted)
        return 0;
    return Deliver(*converted, output, outputSize);
}

// --- WideCharToMultiByte ---------------------------------------------------------------
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength, LPSTR output, int outputSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    auto length = InputLength(text, textLength);
    if (!length || outputSize < 0 || (outputSize > 0 && !output))
        return Fail(win::ERROR_INVALID_PARAMETER, 0);
    std::optional<std::string> converted;
    if (codePage == win::CP_UTF8) {
        // UTF-8 holds every character: a default character makes no sense here.
        if (defaultChar || usedDefaultChar)
            return Fail(win::ERROR_INVALID_PARAMETER, 0);
        if (flags & ~win::WC_ERR_INVALID_CHARS)
            return Fail(win::ERROR_INVALID_FLAGS, 0);
        converted = Utf16ToUtf8(text, *length, (flags & win::WC_ERR_INVALID_CHARS) != 0);
    } else if (codePage == win::CP_GBK) {
        if (flags & ~win::WC_NO_BEST_FIT_CHARS)
            return Fail(win::ERROR_INVALID_FLAGS, 0);
        bool usedDefault = false;
        converted = Utf16ToGbk(text, *length, defaultChar, usedDefault);
        if (converted && usedDefaultChar)
            *usedDefaultChar = usedDefault ? win::kTrue : win::kFalse;
    } else {
        return Fail(win::ERROR_INVALID_PARAMETER, 0);
    }
    if (!converted)
        return 0;
    return Deliver(*converted, output, outputSize);
}
