#pragma once

// Memory gates and the owned-value helpers built on them.
//
// Every text, byte set and array that a command, gate or property read returns is
// a new block owned by the caller; arguments are borrowed. Blocks inside the
// program's constant block belong to nobody: FreeMemory ignores them, ReallocMemory
// copies out of them and PrepareArrayWrite replaces them by a heap copy.

#include "Value.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// --- Gates --------------------------------------------------------------------

// A new block of n bytes, contents undefined. Failure is a runtime error.
void* AllocMemory(size_t n);
// Resizes p (0 acts as AllocMemory); a constant-block p is copied out, never touched.
void* ReallocMemory(void* p, size_t n);
// Releases p; 0 and constant-block addresses are ignored.
void FreeMemory(void* p);
// Replaces *variable by a heap copy when it points into the constant block.
void PrepareArrayWrite(int32_t elementSize, void** variable);
// A plain allocation that answers nullptr on failure (RuntimeNotify 2024 with param2 != 0).
void* TryAllocMemory(size_t n);

bool IsInConstantBlock(const void* p);

// The message of an allocation failure, "分配 %d 字节内存失败!" in GBK.
std::string AllocationFailureMessage(size_t n);

// --- Building heap values -------------------------------------------------------

// A new text block holding s and a NUL; the empty view gives a block holding just the NUL.
char* NewTextBlock(std::string_view s);
// A new byte set block; an empty span gives nullptr (the empty byte set).
void* NewByteSetBlock(std::span<const uint8_t> bytes);
// A new one-dimensional array of text blocks (elements owned by the array).
void* NewTextArrayBlock(const std::vector<std::string_view>& elements);
// A new empty one-dimensional array, the image (1, 0).
void* NewEmptyArrayBlock();
// Frees an array; for text and byte-set element types every non-zero element first.
void FreeArrayBlock(void* block, uint32_t elementType);

// --- RAII owners --------------------------------------------------------------

struct HeapDeleter {
    void operator()(void* p) const { FreeMemory(p); }
};

// An owned text block (null is the empty text).
class Text {
public:
    Text() = default;
    static Text Adopt(char* block) { return Text(block); }
    static Text Copy(std::string_view s) { return Text(NewTextBlock(s)); }
    const char* c_str() const { return block_ ? block_.get() : ""; }
    std::string_view view() const { return c_str(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return !block_ || block_.get()[0] == '\0'; }
    char* get() const { return block_.get(); }
    char* release() { return block_.release(); }

private:
    explicit Text(char* block) : block_(block) {}
    std::unique_ptr<char, HeapDeleter> block_;
};

// An owned byte set block (null is the empty byte set).
class ByteSet {
public:
    ByteSet() = default;
    static ByteSet Adopt(void* block) { return ByteSet(block); }
    static ByteSet Copy(std::span<const uint8_t> bytes) { return ByteSet(NewByteSetBlock(bytes)); }
    static ByteSet Copy(std::string_view s) {
        return Copy(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    }
    int32_t size() const { return ByteSetSize(block_.get()); }
    bool empty() const { return size() == 0; }
    std::span<const uint8_t> bytes() const { return {ByteSetData(block_.get()), static_cast<size_t>(size())}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(ByteSetData(block_.get())), bytes().size()}; }
    void* get() const { return block_.get(); }
    void* release() { return block_.release(); }

private:
    explicit ByteSet(void* block) : block_(block) {}
    std::unique_ptr<void, HeapDeleter> block_;
};

// An owned one-dimensional array of texts.
class TextArray {
public:
    TextArray() = default;
    static TextArray Adopt(void* block) { return TextArray(block); }
    int64_t size() const { return block_ ? ArrayElementCount(block_.get()) : 0; }
    std::string_view operator[](int64_t i) const {
        auto* p = static_cast<const char*>(ArrayPointerAt(block_.get(), i));
        return p ? std::string_view(p) : std::string_view();
    }
    void* get() const { return block_.get(); }
    void* release() { return block_.release(); }

private:
    struct Deleter {
        void operator()(void* p) const {
            if (p)
                FreeArrayBlock(p, kTypeText);
        }
    };
    explicit TextArray(void* block) : block_(block) {}
    std::unique_ptr<void, Deleter> block_;
};

} // namespace rt
