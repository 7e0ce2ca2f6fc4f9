/*
 * Tests ToText, which renders a typed value as GBK text (compared here after GbkToUtf8). It also
 * tests ToInteger, which converts by type or parses the leading integer of a text, full-width
 * digits and signs included, and BitwiseOr. The parameterized tables pair a case name with a
 * Triplet and its expected result. PrintTo and the name generators make failures and test names
 * show that case name.
 */
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rt {
namespace {

using call::ToInteger;
using call::ToText;

// 2024-03-05 as a date-time: days since 1899-12-30.
constexpr double kMarch5th2024 = 45356;

// Adds the time of day as a fraction of 86400 seconds: 14:30 is 52200 / 86400 ≈ 0.604.
double At(double day, int hour, int minute, int second) { return day + (hour * 3600 + minute * 60 + second) / 86400.0; }

struct ToTextCase {
    const char* name;
    Triplet value;
    std::string expectedUtf8;
};

void PrintTo(const ToTextCase& c, std::ostream* os) { *os << c.name; }

class ToTextCases : public ::testing::TestWithParam<ToTextCase> {};

// ToText yields GBK, so it is converted to UTF-8 before comparing with the UTF-8 literals.
TEST_P(ToTextCases, FormatsEveryType) { EXPECT_EQ(GbkToUtf8(ToText(GetParam().value).str()), GetParam().expectedUtf8); }

const char kText[] = "abc";
const unsigned char kByteSetWithZero[] = {1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 0, 'c'};
const unsigned char kByteSetWithoutZero[] = {1, 0, 0, 0, 2, 0, 0, 0, 'x', 'y'};

// Only the low bits of a short or byte count: 0xFFFF as a short is -1, and 0x1C8 as a byte keeps
// 0xC8 = 200. A byte set's text ends at its first zero byte. Dates drop trailing zero time parts
// and round to the nearest second, so 23:59:59.9 becomes the next day. Before the epoch, the
// integer part picks the day and the fraction runs forward: -1.25 is 29 December at 6:00.
INSTANTIATE_TEST_SUITE_P(
    Table, ToTextCases,
    ::testing::Values(
        ToTextCase{"text", Triplet::Text(kText), "abc"}, ToTextCase{"nullText", Triplet::Text(nullptr), ""},
        ToTextCase{"byteSetStopsAtZero", Triplet::ByteSet(kByteSetWithZero), "ab"},
        ToTextCase{"byteSetWithoutZero", Triplet::ByteSet(kByteSetWithoutZero), "xy"},
        ToTextCase{"nullByteSet", Triplet::ByteSet(nullptr), ""}, ToTextCase{"integer", Triplet::Int(-42), "-42"},
        ToTextCase{"integerMin", Triplet::Int(INT32_MIN), "-2147483648"},
        ToTextCase{"shortIsSigned", Triplet::Of(0xFFFF, kTypeShort), "-1"},
        ToTextCase{"byteIsUnsigned", Triplet::Of(0x1C8, kTypeByte), "200"},
        ToTextCase{"long", Triplet::Long(-9000000000), "-9000000000"},
        ToTextCase{"floatSixDigits", Triplet::Float(3.14159274f), "3.14159"},
        ToTextCase{"floatExponent", Triplet::Float(1e10f), "1e+10"},
        ToTextCase{"wholeDoubleHasNoPoint", Triplet::Double(3.0), "3"},
        ToTextCase{"doubleThirteenDigits", Triplet::Double(1.0 / 3), "0.3333333333333"},
        ToTextCase{"doubleFraction", Triplet::Double(123456789012.5), "123456789012.5"},
        ToTextCase{"doubleExponent", Triplet::Double(1e15), "1e+15"}, ToTextCase{"true", Triplet::Bool(true), "真"},
        ToTextCase{"anyNonZeroIsTrue", Triplet::Of(5, kTypeBool), "真"},
        ToTextCase{"false", Triplet::Bool(false), "假"},
        ToTextCase{"dateOnly", Triplet::DateTime(kMarch5th2024), "2024年3月5日"},
        ToTextCase{"dateHour", Triplet::DateTime(At(kMarch5th2024, 14, 0, 0)), "2024年3月5日14时"},
        ToTextCase{"dateMinute", Triplet::DateTime(At(kMarch5th2024, 14, 30, 0)), "2024年3月5日14时30分"},
        ToTextCase{"dateSecond", Triplet::DateTime(At(kMarch5th2024, 14, 30, 15)), "2024年3月5日14时30分15秒"},
        ToTextCase{"dateSecondOnly", Triplet::DateTime(At(kMarch5th2024, 0, 0, 5)), "2024年3月5日0时0分5秒"},
        ToTextCase{"dateMinuteOnly", Triplet::DateTime(At(kMarch5th2024, 0, 5, 0)), "2024年3月5日0时5分"},
        ToTextCase{"dateRoundsToTheSecond", Triplet::DateTime(At(kMarch5th2024, 23, 59, 59) + 0.9 / 86400),
                   "2024年3月6日"},
        ToTextCase{"epoch", Triplet::DateTime(0), "1899年12月30日"},
        ToTextCase{"centuryYearNotLeap", Triplet::DateTime(60), "1900年2月28日"},
        ToTextCase{"beforeEpochTimeRunsForward", Triplet::DateTime(-1.25), "1899年12月29日6时"},
        ToTextCase{"longBeforeEpoch", Triplet::DateTime(-109512.5), "1600年2月29日12时"},
        ToTextCase{"dateOutOfRange", Triplet::DateTime(std::numeric_limits<double>::quiet_NaN()), ""},
        ToTextCase{"subPointer", Triplet::Of(0x1234, kTypeSubPointer), ""},
        ToTextCase{"array", Triplet::Pointer(kByteSetWithZero, kTypeInteger | kArrayFlag), ""},
        ToTextCase{"omitted", Triplet{}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

struct ToIntegerCase {
    const char* name;
    Triplet value;
    int32_t expected;
};

void PrintTo(const ToIntegerCase& c, std::ostream* os) { *os << c.name; }

class ToIntegerOfValues : public ::testing::TestWithParam<ToIntegerCase> {};

TEST_P(ToIntegerOfValues, ConvertsByType) { EXPECT_EQ(ToInteger(GetParam().value), GetParam().expected); }

// Byte and short keep their low 8 or 16 bits, and a long its low 32, so 0x100000005 gives 5.
// Floats truncate toward zero. A double out of range, or NaN, gives INT32_MIN, and date-time and
// byte set give 0.
INSTANTIATE_TEST_SUITE_P(Table, ToIntegerOfValues,
                         ::testing::Values(ToIntegerCase{"bool", Triplet::Bool(true), 1},
                                           ToIntegerCase{"integer", Triplet::Int(-3), -3},
                                           ToIntegerCase{"byteZeroExtended", Triplet::Of(0x1FF, kTypeByte), 255},
                                           ToIntegerCase{"shortSignExtended", Triplet::Of(0xFFFF, kTypeShort), -1},
                                           ToIntegerCase{"longLowWord", Triplet::Long(0x100000005), 5},
                                           ToIntegerCase{"floatTruncates", Triplet::Float(-2.9f), -2},
                                           ToIntegerCase{"doubleTruncates", Triplet::Double(2.9), 2},
                                           ToIntegerCase{"doubleOutOfRange", Triplet::Double(1e20), INT32_MIN},
                                           ToIntegerCase{"doubleNaN", Triplet::Double(std::nan("")), INT32_MIN},
                                           ToIntegerCase{"dateTime", Triplet::DateTime(kMarch5th2024), 0},
                                           ToIntegerCase{"byteSet", Triplet::ByteSet(kByteSetWithZero), 0},
                                           ToIntegerCase{"omitted", Triplet{}, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// Leading blanks, including the full-width space, are skipped. Full-width digits and signs count
// as their half-width forms, even when mixed. A sign must touch the digits. Values beyond 32 bits
// saturate at INT32_MAX or INT32_MIN. Parsing stops at the first non-digit, such as a trailing
// byte that starts no complete character.
TEST(ToInteger, ReadsTheLeadingIntegerOfATextAfterHalfWidthForms) {
    struct Case {
        std::string text;
        int32_t expected;
    } cases[] = {
        {"123abc", 123},
        {"  -45", -45},
        {"+7", 7},
        {"\t\r\n 8", 8},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {Gbk("１２３"), 123},
        {Gbk("　－４２元"), -42},
        {Gbk("＋１2３"), 123},
        {Gbk("中12"), 0},
        {"12\xA3", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToInteger(c.text), c.expected) << GbkToUtf8(c.text);
}

TEST(BitwiseOr, CombinesAllArgumentsAndReturnsOneUnchanged) {
    // 1 | 2 | 4 = 7, and INT32_MIN | 1 just sets the low bit. A single argument comes back as is,
    // and a repeated 0x0F00 changes nothing.
    EXPECT_EQ(call::BitwiseOr({1, 2, 4}), 7);
    EXPECT_EQ(call::BitwiseOr({INT32_MIN, 1}), INT32_MIN + 1);
    EXPECT_EQ(call::BitwiseOr({-5}), -5);
    EXPECT_EQ(call::BitwiseOr({0x0F00, 0x00F0, 0x000F, 0x0F00}), 0x0FFF);
}

} // namespace
} // namespace rt
