#pragma once

// Reading and writing the property blocks of the core library's unit types
// (button, hyperlink box, common dialog). A block is a sequence of fields:
//   word   32-bit little-endian integer
//   block  32-bit byte count n, then n bytes (n = 0: empty)
//   text   GBK bytes and a terminating NUL
// Every read checks the bytes left; the first failure sticks and later reads
// answer empty values, so a reader is checked once at the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace units {

// The property block format that these types write, and the newest they read.
constexpr int32_t kCoreBlockVersion = 1;

class BlockReader {
public:
    explicit BlockReader(std::span<const std::byte> data) : data_(data) {}

    // Reads the leading version word; false when it is missing or newer than kCoreBlockVersion.
    bool version() {
        int32_t v = word();
        return ok_ && v <= kCoreBlockVersion;
    }
    int32_t word();
    std::string block();
    std::string text();

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    bool take(size_t n, std::span<const std::byte>& out);

    std::span<const std::byte> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class BlockWriter {
public:
    void version() { word(kCoreBlockVersion); }
    void word(int32_t value);
    void block(std::string_view bytes);
    // A NUL inside the text ends it: the stored form cannot hold one.
    void text(std::string_view gbk);

    std::vector<std::byte> take() { return std::move(bytes_); }

private:
    void append(const void* p, size_t n);

    std::vector<std::byte> bytes_;
};

// A choice value clamped into 0..max, as every choice property is.
constexpr int32_t ClampChoice(int64_t value, int32_t max) {
    return value < 0 ? 0 : value > max ? max : static_cast<int32_t>(value);
}

} // namespace units
