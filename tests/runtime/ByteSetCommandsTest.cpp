/*
 * Tests the runtime's byte-set calls. ByteSetLength, ByteSetLeft and ZeroByteSet treat a null
 * ByteSet as the empty one, and return null rather than an allocated empty set for counts of zero
 * or less. ToByteSet turns each value type into its little-endian bytes. ArrayImage lays out the
 * array blocks that the array cases pass by pointer, so those cases depend on its layout.
 */
#include "runtime/commands/CoreCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

using namespace call;

// Copies the bytes out so gtest can compare and print them as a vector.
std::vector<uint8_t> Bytes(const ByteSet& set) { return {set.bytes().begin(), set.bytes().end()}; }

TEST(ByteSetLength, CountsBytesAndNullIsEmpty) {
    ByteSet abc = ByteSet::Copy(std::string_view("abc"));
    EXPECT_EQ(ByteSetLength(abc), 3);
    EXPECT_EQ(ByteSetLength(nullptr), 0);
}

TEST(ByteSetLeft, TakesAtMostTheWholeAndNothingForNegativeCounts) {
    ByteSet abc = ByteSet::Copy(std::string_view("abc"));
    EXPECT_EQ(ByteSetLeft(abc, 2).view(), "ab");
    EXPECT_EQ(ByteSetLeft(abc, 10).view(), "abc");
    // A count of zero or less gives a null byte set, as does a null source.
    EXPECT_EQ(ByteSetLeft(abc, 0).get(), nullptr);
    EXPECT_EQ(ByteSetLeft(abc, -1).get(), nullptr);
    EXPECT_EQ(ByteSetLeft(nullptr, 5).get(), nullptr);
}

TEST(ZeroByteSet, HoldsNZeroBytesOrIsEmpty) {
    ByteSet zeros = ZeroByteSet(5);
    EXPECT_EQ(Bytes(zeros), std::vector<uint8_t>(5, 0));
    EXPECT_EQ(ZeroByteSet(0).get(), nullptr);
    EXPECT_EQ(ZeroByteSet(-3).get(), nullptr);
}

// An array block (1, n, elements) of one element type.
template <class T> std::vector<uint8_t> ArrayImage(std::initializer_list<T> elements, int32_t dimensions = 1) {
    // Layout: a 4-byte dimension count, one 4-byte size per dimension, then the raw elements. For
    // example, ints {1, -2} take 4 + 4 + 8 = 16 bytes.
    std::vector<uint8_t> image(4 + 4 * static_cast<size_t>(dimensions) + elements.size() * sizeof(T));
    StoreWord(image.data(), dimensions);
    for (int32_t d = 0; d < dimensions; ++d)
        StoreWord(image.data() + 4 + 4 * d, d == 0 ? static_cast<int32_t>(elements.size()) : 1);
    std::memcpy(image.data() + 4 + 4 * dimensions, elements.begin(), elements.size() * sizeof(T));
    return image;
}

TEST(ToByteSet, GivesTheLittleEndianImageOfEachType) {
    const char text[] = "ab";
    ByteSet source = ByteSet::Copy(std::string_view("\x01\x00\x02", 3));
    auto ints = ArrayImage<int32_t>({1, -2});
    auto shorts = ArrayImage<int16_t>({0x0102});
    auto twoDimensional = ArrayImage<int32_t>({1, 2}, 2);
    // Expected bytes run low first: 1.0f is 0x3F800000, giving 0, 0, 0x80, 0x3F, and -2 is
    // 0xFFFFFFFE. A bool takes four bytes, and a date-time eight, laid out as a double.
    struct Case {
        const char* name;
        Triplet value;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"textWithoutNul", Triplet::Text(text), {'a', 'b'}},
        {"byteSetCopy", Triplet::ByteSet(source.get()), {1, 0, 2}},
        {"integer", Triplet::Int(0x01020304), {4, 3, 2, 1}},
        {"short", Triplet::Short(0x0102), {2, 1}},
        {"byte", Triplet::Byte(0x7F), {0x7F}},
        {"long", Triplet::Long(0x0102030405060708), {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", Triplet::Float(1.0f), {0, 0, 0x80, 0x3F}},
        {"double", Triplet::Double(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"boolFourBytes", Triplet::Bool(true), {1, 0, 0, 0}},
        {"dateTimeEightBytes", Triplet::DateTime(2.0), {0, 0, 0, 0, 0, 0, 0, 0x40}},
        {"integerArray",
         Triplet::Pointer(ints.data(), kTypeInteger | kArrayFlag),
         {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"shortArray", Triplet::Pointer(shorts.data(), kTypeShort | kArrayFlag), {2, 1}},
        {"twoDimensionalArray", Triplet::Pointer(twoDimensional.data(), kTypeInteger | kArrayFlag), {}},
        {"textArray", Triplet::Pointer(ints.data(), kTypeText | kArrayFlag), {}},
        {"nullArray", Triplet::Pointer(nullptr, kTypeInteger | kArrayFlag), {}},
        {"subPointer", Triplet::Of(7, kTypeSubPointer), {}},
        {"omitted", Triplet{}, {}},
    };
    for (const Case& c : cases) {
        ByteSet got = ToByteSet(c.value);
        EXPECT_EQ(Bytes(got), c.expected) << c.name;
        // An empty expectation means a null result. Sub-pointers, text arrays, two-dimensional
        // arrays, null arrays and omitted values all give nothing.
        if (c.expected.empty()) {
            EXPECT_EQ(got.get(), nullptr) << c.name;
        }
    }
}

} // namespace
} // namespace rt
