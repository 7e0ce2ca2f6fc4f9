// MultiByteToWideChar and WideCharToMultiByte of the kernel32 stand-in, for code
// pages 65001 (UTF-8) and 936 (GBK), used the way the tool's encoding helpers use
// them: a size query with output size 0, then the conversion.

#include "Kernel32Api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_testing {
namespace {

const Kernel32Api& K() { return Kernel32Api::Instance(); }

// GBK bytes of 快递单号, as a GBK-encoded source file would hold them.
const std::string kGbkParcelNumber = "\xBF\xEC\xB5\xDD\xB5\xA5\xBA\xC5";

// Multi-byte (NUL-terminated) to UTF-16 through a size query; the terminator is dropped.
std::u16string ToWide(UINT codePage, const std::string& text) {
    int units = K().MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (units == 0)
        return u"<failed>";
    // Every unit is prefilled with U+AAAA, so a unit the conversion skipped stays visible and the
    // terminator check below cannot pass by chance.
    std::u16string wide(static_cast<size_t>(units), u'\xAAAA');
    EXPECT_EQ(K().MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), units), units);
    EXPECT_EQ(wide.back(), u'\0') << "terminator not converted";
    wide.pop_back();
    return wide;
}

// UTF-16 (NUL-terminated) to multi-byte through a size query; the terminator is dropped.
std::string ToMultiByte(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr) {
    // This mirrors ToWide in the other direction. It passes no default character, so any character
    // the code page cannot hold becomes "?", and usedDefault, when given, reports whether that
    // happened.
    int bytes = K().WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, usedDefault);
    if (bytes == 0)
        return "<failed>";
    // The 0xAA fill plays the same part as U+AAAA in ToWide: only a byte the conversion really
    // wrote can end as NUL.
    std::string text(static_cast<size_t>(bytes), '\xAA');
    EXPECT_EQ(K().WideCharToMultiByte(codePage, 0, wide.c_str(), -1, text.data(), bytes, nullptr, usedDefault), bytes);
    EXPECT_EQ(text.back(), '\0') << "terminator not converted";
    text.pop_back();
    return text;
}

TEST(CodePage, ChineseTextRoundTripsBetweenUtf8GbkAndUtf16) {
    const std::string utf8 = "快递单号 SF1234567890";
    std::u16string wide = ToWide(win::CP_UTF8, utf8);
    EXPECT_EQ(wide, u"快递单号 SF1234567890");
    // UTF-16 to GBK turns each of the four Chinese characters into two bytes and keeps the ASCII
    // unchanged. The last two checks convert back through GBK and require both the UTF-16 and the
    // UTF-8 text to match exactly.
    std::string gbk = ToMultiByte(win::CP_GBK, wide);
    EXPECT_EQ(gbk, kGbkParcelNumber + " SF1234567890");
    EXPECT_EQ(ToWide(win::CP_GBK, gbk), wide);
    EXPECT_EQ(ToMultiByte(win::CP_UTF8, ToWide(win::CP_GBK, gbk)), utf8);
}

TEST(CodePage, CharactersGbkCannotHoldBecomeTheDefaultCharacter) {
    // A Thai letter and an emoji (a surrogate pair: one character, one "?").
    std::u16string wide = ToWide(win::CP_UTF8, "快递ก单😀号");
    BOOL usedDefault = win::kFalse;
    // The Thai letter and the emoji's whole surrogate pair each become one "?". The Chinese
    // characters around them keep their GBK byte pairs.
    EXPECT_EQ(ToMultiByte(win::CP_GBK, wide, &usedDefault), "\xBF\xEC\xB5\xDD?\xB5\xA5?\xBA\xC5");
    EXPECT_EQ(usedDefault, win::kTrue);

    // The flag is preset to true to show that a conversion with nothing replaced clears it.
    usedDefault = win::kTrue;
    EXPECT_EQ(ToMultiByte(win::CP_GBK, u"快递", &usedDefault), "\xBF\xEC\xB5\xDD");
    EXPECT_EQ(usedDefault, win::kFalse);

    char out[8] = {};
    // The custom default "*" replaces the Thai letter, so "a", "*" and the terminator make 3
    // bytes.
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_GBK, 0, u"aก", -1, out, sizeof out, "*", nullptr), 3);
    EXPECT_STREQ(out, "a*");
}

TEST(CodePage, SizeQueriesCountUnitsAndTheTerminatorOnlyForMinusOne) {
    // "中文" is 6 UTF-8 bytes. With -1 the count is two units plus the terminator, 3. With an
    // explicit length of 6 no terminator is counted, giving 2.
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, 0, "中文", -1, nullptr, 0), 3);
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, 0, "中文", 6, nullptr, 0), 2);
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, 0, "😀", -1, nullptr, 0), 3); // surrogate pair + NUL
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_GBK, 0, "\xD6\xD0\xCE\xC4", -1, nullptr, 0), 3);
    // In GBK each character takes 2 bytes, so 4 plus the terminator is 5. In UTF-8 each takes 3
    // bytes, so 6 + 1 is 7, and with length 1 only the first character's 3 bytes are counted.
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_GBK, 0, u"中文", -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_UTF8, 0, u"中文", -1, nullptr, 0, nullptr, nullptr), 7);
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_UTF8, 0, u"中文", 1, nullptr, 0, nullptr, nullptr), 3);
    // The empty text still converts its terminator.
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, 0, "", -1, nullptr, 0), 1);
}

TEST(CodePage, TooSmallBufferFailsAndWritesNothing) {
    std::u16string wide(2, u'x');
    K().SetLastError(0);
    // Two units cannot hold two characters plus the terminator, which need 3. The call fails, and
    // the buffer must still read "xx".
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, 0, "中文", -1, wide.data(), 2), 0);
    EXPECT_EQ(K().GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide, u"xx");

    char narrow[4] = {'x', 'x', 'x', 'x'};
    K().SetLastError(0);
    // GBK "中文" with its terminator needs 5 bytes, one more than the 4 offered.
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_GBK, 0, u"中文", -1, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(K().GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(narrow, 4), "xxxx");
}

TEST(CodePage, IllFormedInputIsReplacedOrRejectedOnRequest) {
    // A stray continuation byte and a truncated sequence each become U+FFFD.
    EXPECT_EQ(ToWide(win::CP_UTF8, "a\x80"
                                   "b\xE4\xB8"),
              u"a\uFFFDb\uFFFD");
    // An unpaired surrogate becomes U+FFFD in UTF-8 and "?" in GBK.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // U+FFFD encodes in UTF-8 as the three bytes EF BF BD.
    EXPECT_EQ(ToMultiByte(win::CP_UTF8, lone), "a\xEF\xBF\xBD"
                                               "b");
    EXPECT_EQ(ToMultiByte(win::CP_GBK, lone), "a?b");

    K().SetLastError(0);
    // With the strict flag the same stray byte is refused outright, already at the size query.
    EXPECT_EQ(K().MultiByteToWideChar(win::CP_UTF8, win::MB_ERR_INVALID_CHARS, "a\x80", -1, nullptr, 0), 0);
    EXPECT_EQ(K().GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
    K().SetLastError(0);
    EXPECT_EQ(K().WideCharToMultiByte(win::CP_UTF8, win::WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(K().GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
}

// This pairs a call's result with the last error read straight after it, before any later call can
// overwrite that error.
struct Outcome {
    int result;
    DWORD error;
};

// Each call runs with the last error cleared first.
Outcome ToWideOutcome(UINT codePage, DWORD flags, const char* text, int length, char16_t* output, int size) {
    K().SetLastError(0);
    int result = K().MultiByteToWideChar(codePage, flags, text, length, output, size);
    return {result, K().GetLastError()};
}
Outcome ToMultiByteOutcome(UINT codePage, DWORD flags, const char16_t* text, int length, const char* defaultChar,
                           BOOL* usedDefault) {
    char output[8];
    K().SetLastError(0);
    int result =
        K().WideCharToMultiByte(codePage, flags, text, length, output, sizeof output, defaultChar, usedDefault);
    return {result, K().GetLastError()};
}

TEST(CodePage, InvalidCallsFailWithTheirError) {
    char16_t wide[8];
    BOOL used = 0;
    struct Case {
        const char* what;
        Outcome outcome;
        DWORD error;
    };
    // Each outcome is computed while the array is built, one call at a time, so each error belongs
    // to its own call.
    const Case cases[] = {
        {"unsupported code page", ToWideOutcome(1252, 0, "a", -1, wide, 8), win::ERROR_INVALID_PARAMETER},
        {"zero length", ToWideOutcome(win::CP_UTF8, 0, "a", 0, wide, 8), win::ERROR_INVALID_PARAMETER},
        {"null text", ToWideOutcome(win::CP_UTF8, 0, nullptr, -1, wide, 8), win::ERROR_INVALID_PARAMETER},
        {"negative output size", ToWideOutcome(win::CP_UTF8, 0, "a", -1, wide, -1), win::ERROR_INVALID_PARAMETER},
        {"size without buffer", ToWideOutcome(win::CP_UTF8, 0, "a", -1, nullptr, 8), win::ERROR_INVALID_PARAMETER},
        {"unknown flag", ToWideOutcome(win::CP_UTF8, 0x40, "a", -1, wide, 8), win::ERROR_INVALID_FLAGS},
        {"UTF-8 with a default character", ToMultiByteOutcome(win::CP_UTF8, 0, u"a", -1, "?", nullptr),
         win::ERROR_INVALID_PARAMETER},
        {"UTF-8 with a used-default flag", ToMultiByteOutcome(win::CP_UTF8, 0, u"a", -1, nullptr, &used),
         win::ERROR_INVALID_PARAMETER},
        {"length below -1", ToMultiByteOutcome(win::CP_GBK, 0, u"a", -2, nullptr, nullptr),
         win::ERROR_INVALID_PARAMETER},
        {"unknown wide flag", ToMultiByteOutcome(win::CP_GBK, 0x2, u"a", -1, nullptr, nullptr),
         win::ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        // The trace names the case, so a failing expectation shows which invalid call it came
        // from.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.outcome.result, 0);
        EXPECT_EQ(c.outcome.error, c.error);
    }
}

} // namespace
} // namespace platform_testing
