#pragma once

// A bounds-checked little-endian reader over a byte span. Every read checks the
// bytes that remain; a short read, a negative size or a count that the rest
// cannot hold fails the read and records the first error. After a failure every
// further read fails too, so callers may check once per step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> data) : data_(data) {}

    size_t offset() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }
    bool failed() const { return !error_.empty(); }
    // "<what>: <problem> at byte <offset>" for the first failure; empty otherwise.
    const std::string& error() const { return error_; }

    bool readU32(uint32_t& out, std::string_view what);
    bool readI32(int32_t& out, std::string_view what);
    template <size_t N> bool readWords(std::array<uint32_t, N>& out, std::string_view what) {
        for (uint32_t& word : out)
            if (!readU32(word, what))
                return false;
        return true;
    }
    // A signed 32-bit count of elements of elementSize bytes each; fails when it is
    // negative or when the remaining bytes cannot hold that many elements.
    bool readCount(uint32_t& count, size_t elementSize, std::string_view what);
    bool readSpan(size_t size, std::span<const std::byte>& out, std::string_view what);
    bool readBytes(size_t size, std::vector<std::byte>& out, std::string_view what);
    // A 32-bit byte count, then that many bytes.
    bool readCountedBlock(std::vector<std::byte>& out, std::string_view what);
    bool readCountedString(std::string& out, std::string_view what);
    // Bytes up to a NUL, which is consumed.
    bool readZeroTerminated(std::string& out, std::string_view what);
    // Everything that remains.
    std::span<const std::byte> rest();

    // Records a failure at the current offset (the first one wins); returns false.
    bool fail(std::string_view what, std::string_view problem);

private:
    std::span<const std::byte> data_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace rt
