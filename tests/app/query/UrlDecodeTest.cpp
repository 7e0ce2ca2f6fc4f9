#include "app/query/UrlDecode.h"
#include "app/query/CodePageText.h"
#include "runtime/Gbk.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

using UrlDecodeTest = app_testing::ProgramFixture;
using CodePageTextTest = app_testing::ProgramFixture;

std::string Bytes(const rt::ByteSet& set) { return std::string(set.view()); }

TEST(UrlDecode, DigitRule) {
    const std::pair<std::string, std::string> cases[] = {
        {"%41%42c", "ABc"},
        {"%4a%4A", "JJ"},
        {"100%", "100"}, // both digits past the end count 0: the byte 0 adds nothing
        {"ab%3", "ab0"}, // the missing second digit counts 0
        {"a+b", "a+b"},  // no form decoding
        {"%zz", "\xDE"}, // both digits count -2
        {"%g1", "\xE1"}, // 16 * -2 + 1
        {"%00x", "x"},   // a decoded 0 adds nothing
        {"%%41", "\xE4"
                 "1"}, // "%" and "4" are the digits of the first escape
        {"", ""},
        {rt::Gbk("中%20文"), rt::Gbk("中 文")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UrlDecode(in).str(), out) << in;
}

TEST_F(UrlDecodeTest, Utf8OptionGivesGbk) {
    EXPECT_EQ(UrlDecode("%e4%b8%ad", true).str(), rt::Gbk("中"));
    EXPECT_EQ(UrlDecode("%E3%80%90sim3%E3%80%91%E5%BF%AB%E4%BB%B6", true).str(), rt::Gbk("【sim3】快件"));
    EXPECT_EQ(UrlDecode("plain", true).str(), "plain");
    // A character GBK cannot hold becomes "?".
    EXPECT_EQ(UrlDecode("a%E0%B8%81b", true).str(), "a?b");
}

TEST_F(CodePageTextTest, MultiByteToWideKeepsTheTerminator) {
    EXPECT_EQ(Bytes(MultiByteToWide("AB")), std::string("A\0B\0\0\0", 6));
    EXPECT_EQ(Bytes(MultiByteToWide("")), std::string("\0\0", 2));
    EXPECT_EQ(Bytes(MultiByteToWide(rt::Gbk("中"), kCodePageGbk)), std::string("\x2D\x4E\0\0", 4));
    EXPECT_EQ(Bytes(MultiByteToWide("\xE4\xB8\xAD")), std::string("\x2D\x4E\0\0", 4));
}

TEST_F(CodePageTextTest, WideToMultiByteEndsAtTheTerminator) {
    rt::ByteSet wide = rt::ByteSet::Copy(std::string("\x2D\x4E\0\0", 4));
    EXPECT_EQ(WideToMultiByte(wide, kCodePageGbk).str(), rt::Gbk("中"));
    EXPECT_EQ(WideToMultiByte(wide, kCodePageUtf8).str(), "\xE4\xB8\xAD");
    EXPECT_EQ(WideToMultiByte(rt::ByteSet(), kCodePageGbk).str(), "");
    // Units after a zero unit are not converted.
    EXPECT_EQ(WideToMultiByte(rt::ByteSet::Copy(std::string("A\0\0\0B\0", 6)), kCodePageGbk).str(), "A");
    // A byte set without a zero unit is read to its end, never past it.
    EXPECT_EQ(WideToMultiByte(rt::ByteSet::Copy(std::string("A\0B\0", 4)), kCodePageGbk).str(), "AB");
}

TEST_F(CodePageTextTest, Utf8TextToGbk) {
    EXPECT_EQ(Utf8TextToGbk("查不到快递公司").str(), rt::Gbk("查不到快递公司"));
    EXPECT_EQ(Utf8TextToGbk("").str(), "");
    EXPECT_EQ(Utf8TextToGbk("sim4 【快件】").str(), rt::Gbk("sim4 【快件】"));
    // Every ASCII byte comes out as the platform's own conversion gives it.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(Utf8TextToGbk(ascii).str(), WideToMultiByte(MultiByteToWide(ascii), kCodePageGbk).str());
    EXPECT_EQ(Utf8TextToGbk(ascii).str(), ascii);
}

} // namespace
} // namespace app
