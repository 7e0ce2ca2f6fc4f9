#pragma once

// A growing text built straight in a heap block from the memory gates, so a
// command's result needs no final copy. Released as a NUL-terminated text block.

#include "runtime/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace rt::core {

class TextBuffer {
public:
    explicit TextBuffer(size_t capacity) : capacity_(capacity), block_(static_cast<char*>(AllocMemory(capacity + 1))) {}

    void Append(std::string_view bytes) {
        if (bytes.size() > capacity_ - size_)
            Grow(bytes.size());
        std::memcpy(block_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }

    size_t size() const { return size_; }

    // The finished text block; the buffer is empty afterwards.
    char* Release() {
        block_.get()[size_] = '\0';
        size_ = capacity_ = 0;
        return block_.release();
    }

private:
    void Grow(size_t extra) {
        size_t wanted = std::max(capacity_ * 2, size_ + extra);
        block_.reset(static_cast<char*>(ReallocMemory(block_.release(), wanted + 1)));
        capacity_ = wanted;
    }

    size_t size_ = 0;
    size_t capacity_;
    std::unique_ptr<char, HeapDeleter> block_; // capacity_ + 1 bytes, room for the NUL
};

} // namespace rt::core
