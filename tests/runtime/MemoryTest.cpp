/*
 * Tests the runtime's memory gates against a program whose constant block is registered through
 * InitRuntime. FreeMemory must ignore null and pointers into that block, ReallocMemory must copy a
 * constant into a fresh heap block, and PrepareArrayWrite must move a constant array image to the
 * heap before a write. Each test resets the RuntimeApp singleton before and after, because the
 * registered block is kept there. The last two tests check the blocks that NewTextArrayBlock and
 * NewByteSetBlock build.
 */
#include "runtime/Gates.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rt {
namespace {

// A program whose constant block holds a few texts, as the tool's constants do.
struct ConstantProgram : ::testing::Test {
    // The block holds "hello", "world" and an empty text. sizeof also counts the literal's final
    // NUL, so the block is 14 bytes and "world" starts at offset 6.
    static constexpr char kBlock[] = "hello\0world\0\0";
    ProgramDescription program;

    void SetUp() override {
        RuntimeApp::Instance().Reset();
        program.constantBlock = reinterpret_cast<const std::byte*>(kBlock);
        program.constantBlockSize = sizeof kBlock;
        InitRuntime(program);
    }
    void TearDown() override { RuntimeApp::Instance().Reset(); }
};

TEST_F(ConstantProgram, FreeIgnoresNullAndConstantBlock) {
    FreeMemory(nullptr);
    // This pointer lies inside the registered block, so freeing it must leave the text readable,
    // as the next check shows.
    FreeMemory(const_cast<char*>(kBlock + 6));
    EXPECT_STREQ(kBlock + 6, "world");
}

TEST_F(ConstantProgram, ReallocOfConstantCopiesUpToBlockEndAndLeavesConstant) {
    const char* world = kBlock + 6;
    auto* copy = static_cast<char*>(ReallocMemory(const_cast<char*>(world), 64));
    ASSERT_NE(copy, world);
    // The copy can take bytes only up to the block's end: 14 - 6 = 8 bytes ("world" and three
    // NULs), although 64 were asked for.
    size_t available = sizeof kBlock - 6;
    EXPECT_EQ(std::memcmp(copy, world, available), 0);
    EXPECT_STREQ(world, "world");
    // Writing through the copy must not reach the constant text.
    copy[0] = 'W';
    EXPECT_STREQ(world, "world");
    FreeMemory(copy);
}

TEST_F(ConstantProgram, ReallocOfNullAllocates) {
    void* p = ReallocMemory(nullptr, 10);
    ASSERT_NE(p, nullptr);
    FreeMemory(p);
}

TEST(PrepareArrayWrite, CopiesConstantArrayImageBeforeWrite) {
    RuntimeApp::Instance().Reset();
    // The image is read as 32-bit words, so it is kept 4-byte aligned.
    alignas(4) static const int32_t image[] = {1, 3, 10, 20, 30};
    ProgramDescription program;
    program.constantBlock = reinterpret_cast<const std::byte*>(image);
    program.constantBlockSize = sizeof image;
    InitRuntime(program);

    void* variable = const_cast<int32_t*>(image);
    // The variable points into the constant block, so this call must replace it with a heap copy
    // of the whole image.
    PrepareArrayWrite(4, &variable);
    ASSERT_NE(variable, static_cast<const void*>(image));
    EXPECT_EQ(std::memcmp(variable, image, sizeof image), 0);
    // The store goes to the copy, so the constant image keeps its value 10, as the next check
    // shows.
    StoreWord(ArrayElements(variable), 99);
    EXPECT_EQ(image[2], 10);

    void* heap = variable;
    // A second call on an array that is already on the heap must keep the same pointer.
    PrepareArrayWrite(4, &variable);
    EXPECT_EQ(variable, heap) << "a heap array is written in place";
    FreeMemory(variable);
    // This test has no fixture, so it resets the singleton itself.
    RuntimeApp::Instance().Reset();
}

TEST(TextArrayBlock, OwnsItsElements) {
    std::vector<std::string_view> parts = {"a", "", "bc"};
    // Adopt takes ownership of the block, and the empty part stays as an element of its own.
    TextArray array = TextArray::Adopt(NewTextArrayBlock(parts));
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[1], "");
    EXPECT_EQ(array[2], "bc");
}

TEST(ByteSetBlock, EmptyIsNullAndLayoutIsOneCountBytes) {
    // An empty set gives no block at all.
    EXPECT_EQ(NewByteSetBlock({}), nullptr);
    ByteSet bytes = ByteSet::Copy(std::string_view("ab\0c", 4));
    // The block starts with a word 1 before the bytes. The embedded NUL counts, so the size is 4.
    EXPECT_EQ(LoadWord(bytes.get()), 1);
    EXPECT_EQ(bytes.size(), 4);
    EXPECT_EQ(bytes.view(), std::string_view("ab\0c", 4));
}

} // namespace
} // namespace rt
