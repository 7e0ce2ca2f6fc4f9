/*
 * Keeps an 8-byte header ahead of the appended bytes, so Take can hand the block over as a byte
 * set without copying it. Take trims the block, writes the header words and leaves the object
 * empty.
 */
#include "GrowingByteSet.h"

#include "runtime/Gates.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace app {

void GrowingByteSet::Append(const uint8_t* bytes, size_t count) {
    if (count == 0)
        return;
    constexpr size_t kLimit = std::numeric_limits<int32_t>::max();
    // Comparing against kLimit - size_ keeps size_ + count from overflowing.
    if (count > kLimit - size_)
        rt::ShowRuntimeError(rt::AllocationFailureMessage(kHeaderSize + size_ + count), 0);
    if (size_ + count > capacity_) {
        // With capacity 4096 and size 4000, appending 200 bytes gives max(8192, 4200, 4096) =
        // 8192.
        size_t capacity = std::min(kLimit, std::max({capacity_ * 2, size_ + count, kMinimumCapacity}));
        block_ = rt::ReallocMemory(block_, kHeaderSize + capacity);
        capacity_ = capacity;
    }
    std::memcpy(static_cast<uint8_t*>(block_) + kHeaderSize + size_, bytes, count);
    size_ += count;
}

rt::ByteSet GrowingByteSet::Take() {
    void* block = std::exchange(block_, nullptr);
    size_t size = std::exchange(size_, 0);
    size_t capacity = std::exchange(capacity_, 0);
    // Nothing appended gives the empty byte set, and any block is freed.
    if (size == 0) {
        rt::FreeMemory(block);
        return {};
    }
    if (size < capacity)
        block = rt::ReallocMemory(block, kHeaderSize + size);
    // The first header word is 1 and the second the byte count; the data starts at offset 8, where
    // WritableBytes looks.
    rt::StoreWord(block, 1);
    rt::StoreWord(static_cast<uint8_t*>(block) + 4, static_cast<int32_t>(size));
    return rt::ByteSet::Adopt(block);
}

} // namespace app
