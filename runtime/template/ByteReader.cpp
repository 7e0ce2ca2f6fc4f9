/*
 * Reads little-endian fields, counted blocks and strings from a byte span, advancing a position.
 * The first failure records a message, and every later read returns false without reading. Callers
 * can therefore chain reads and check the outcome once. Counted reads check their count against
 * the bytes left before anything is copied.
 */
#include "runtime/template/ByteReader.h"

#include <algorithm>

namespace rt {

// Only the first error is kept. It names the position where the failing read began, since failed
// reads leave the position unchanged. Always returns false, so callers can return its result
// directly.
bool ByteReader::fail(std::string_view what, std::string_view problem) {
    if (error_.empty()) {
        error_.append(what).append(": ").append(problem).append(" at byte ").append(std::to_string(pos_));
    }
    return false;
}

bool ByteReader::readU32(uint32_t& out, std::string_view what) {
    if (failed())
        return false;
    if (remaining() < 4)
        return fail(what, "truncated");
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + pos_);
    // Least significant byte first: bytes 01 02 00 00 give 0x0201.
    out = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    pos_ += 4;
    return true;
}

bool ByteReader::readI32(int32_t& out, std::string_view what) {
    uint32_t word = 0;
    if (!readU32(word, what))
        return false;
    // The word 0xFFFFFFFF becomes -1.
    out = static_cast<int32_t>(word);
    return true;
}

// A count of 10 elements of 8 bytes needs 80 bytes left. The product is formed in 64 bits, so it
// cannot wrap.
bool ByteReader::readCount(uint32_t& count, size_t elementSize, std::string_view what) {
    int32_t stored = 0;
    if (!readI32(stored, what))
        return false;
    if (stored < 0)
        return fail(what, "negative count " + std::to_string(stored));
    // Checked before anything is allocated, so a huge count cannot exhaust memory.
    if (static_cast<uint64_t>(stored) * elementSize > remaining())
        return fail(what,
                    "count " + std::to_string(stored) + " exceeds the " + std::to_string(remaining()) + " bytes left");
    count = static_cast<uint32_t>(stored);
    return true;
}

// The span points into the reader's data and is only valid while that data lives.
bool ByteReader::readSpan(size_t size, std::span<const std::byte>& out, std::string_view what) {
    if (failed())
        return false;
    if (size > remaining())
        return fail(what, "truncated");
    out = data_.subspan(pos_, size);
    pos_ += size;
    return true;
}

bool ByteReader::readBytes(size_t size, std::vector<std::byte>& out, std::string_view what) {
    std::span<const std::byte> bytes;
    if (!readSpan(size, bytes, what))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool ByteReader::readCountedBlock(std::vector<std::byte>& out, std::string_view what) {
    uint32_t size = 0;
    return readCount(size, 1, what) && readBytes(size, out, what);
}

bool ByteReader::readCountedString(std::string& out, std::string_view what) {
    uint32_t size = 0;
    std::span<const std::byte> bytes;
    if (!readCount(size, 1, what) || !readSpan(size, bytes, what))
        return false;
    out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

// "ab\0" gives "ab", and the position moves past the NUL, 3 bytes on.
bool ByteReader::readZeroTerminated(std::string& out, std::string_view what) {
    if (failed())
        return false;
    auto begin = data_.begin() + static_cast<std::ptrdiff_t>(pos_);
    auto nul = std::find(begin, data_.end(), std::byte{0});
    if (nul == data_.end())
        return fail(what, "no terminating NUL");
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<size_t>(nul - begin));
    pos_ += out.size() + 1;
    return true;
}

// Consumes every unread byte, moving the position to the end.
std::span<const std::byte> ByteReader::rest() {
    std::span<const std::byte> bytes = data_.subspan(pos_);
    pos_ = data_.size();
    return bytes;
}

} // namespace rt
