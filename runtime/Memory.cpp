/*
 * Implements the memory gates on top of malloc, realloc and free, and builds heap texts, byte sets
 * and arrays on them. Addresses inside the program's constant block are treated as unowned. Every
 * failed allocation ends in ShowRuntimeError, which does not return. Byte sets and the arrays
 * built here start with the word 1, then the element count, then the data or the element pointers.
 */
#include "Memory.h"

#include "Gates.h"
#include "Gbk.h"
#include "RuntimeApp.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

// The range is half-open. When no constant block is recorded, no address counts as constant.
bool IsInConstantBlock(const void* p) {
    const auto& app = RuntimeApp::Instance();
    auto* b = static_cast<const std::byte*>(p);
    return p && app.constantStart && b >= app.constantStart && b < app.constantEnd;
}

std::string AllocationFailureMessage(size_t n) {
    std::string format = Gbk("分配 %d 字节内存失败!");
    auto at = format.find("%d");
    return format.replace(at, 2, std::to_string(n));
}

[[noreturn]] static void AllocationFailed(size_t n) { ShowRuntimeError(AllocationFailureMessage(n), 0); }

// A zero size is raised to 1, so a successful allocation never returns null.
void* TryAllocMemory(size_t n) { return std::malloc(n ? n : 1); }

void* AllocMemory(size_t n) {
    void* p = TryAllocMemory(n);
    if (!p)
        AllocationFailed(n);
    return p;
}

void* ReallocMemory(void* p, size_t n) {
    if (!p)
        return AllocMemory(n);
    if (IsInConstantBlock(p)) {
        const auto& app = RuntimeApp::Instance();
        // Only the bytes up to the block's end are copied. For example, if p lies 10 bytes before
        // constantEnd and n is 64, 10 bytes are copied.
        size_t available = static_cast<size_t>(app.constantEnd - static_cast<const std::byte*>(p));
        void* copy = AllocMemory(n);
        std::memcpy(copy, p, std::min(n, available));
        return copy;
    }
    void* q = std::realloc(p, n ? n : 1);
    if (!q)
        AllocationFailed(n);
    return q;
}

void FreeMemory(void* p) {
    if (!p || IsInConstantBlock(p))
        return;
    std::free(p);
}

void PrepareArrayWrite(int32_t elementSize, void** variable) {
    RT_GATE_CHECK(variable != nullptr);
    void* image = *variable;
    if (!IsInConstantBlock(image))
        return;
    int64_t header = ArrayHeaderSize(image);
    // Element pointers are copied as they are, so text elements in the copy still point into the
    // constant block, which FreeMemory leaves alone.
    int64_t total = header + static_cast<int64_t>(elementSize) * ArrayElementCount(image);
    if (total <= 0)
        return;
    void* copy = AllocMemory(static_cast<size_t>(total));
    std::memcpy(copy, image, static_cast<size_t>(total));
    *variable = copy;
}

char* NewTextBlock(std::string_view s) {
    auto* p = static_cast<char*>(AllocMemory(s.size() + 1));
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

void* NewByteSetBlock(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return nullptr;
    // Eight header bytes come before the data: the word 1, then the byte count.
    auto* p = static_cast<char*>(AllocMemory(bytes.size() + 8));
    StoreWord(p, 1);
    StoreWord(p + 4, static_cast<int32_t>(bytes.size()));
    std::memcpy(p + 8, bytes.data(), bytes.size());
    return p;
}

void* NewTextArrayBlock(const std::vector<std::string_view>& elements) {
    auto* p = static_cast<char*>(AllocMemory(8 + elements.size() * sizeof(void*)));
    StoreWord(p, 1);
    StoreWord(p + 4, static_cast<int32_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
        ArraySetPointerAt(p, static_cast<int64_t>(i), NewTextBlock(elements[i]));
    return p;
}

void* NewEmptyArrayBlock() {
    auto* p = static_cast<char*>(AllocMemory(8));
    StoreWord(p, 1);
    StoreWord(p + 4, 0);
    return p;
}

// The elements are freed before the block because their pointers are read from it.
void FreeArrayBlock(void* block, uint32_t elementType) {
    if (!block || IsInConstantBlock(block))
        return;
    uint32_t element = ElementType(elementType);
    if (element == kTypeText || element == kTypeByteSet) {
        int64_t n = ArrayElementCount(block);
        for (int64_t i = 0; i < n; ++i)
            FreeMemory(ArrayPointerAt(block, i));
    }
    FreeMemory(block);
}

} // namespace rt
