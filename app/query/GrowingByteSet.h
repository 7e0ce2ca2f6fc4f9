#pragma once

// A byte set built by appending, for bodies read in small chunks. The block grows by
// doubling, so appending n bytes in any number of pieces copies O(n) bytes in all; the
// finished byte set is cut to its exact size when it is taken.

#include "runtime/Memory.h"

#include <cstddef>
#include <cstdint>

namespace app {

// The bytes of a byte set block that the caller owns and may write.
inline uint8_t* WritableBytes(const rt::ByteSet& set) {
    return set.get() ? static_cast<uint8_t*>(set.get()) + 8 : nullptr;
}

class GrowingByteSet {
public:
    GrowingByteSet() = default;
    ~GrowingByteSet() { rt::FreeMemory(block_); }
    GrowingByteSet(const GrowingByteSet&) = delete;
    GrowingByteSet& operator=(const GrowingByteSet&) = delete;

    // A byte set cannot count past 2^31 - 1 bytes; growing beyond that is an allocation failure.
    void Append(const uint8_t* bytes, size_t count);
    size_t size() const { return size_; }
    // The bytes appended so far as a byte set (the empty byte set when there are none); starts over.
    rt::ByteSet Take();

private:
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kMinimumCapacity = 4096;

    void* block_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace app
