#pragma once

// The record stream of the 97-2003 binary workbook (BIFF8): records of a
// 16-bit type, a 16-bit length and at most 8224 bytes of little-endian data.
// A record is opened, filled and closed; its length is patched on closing.

#include "runtime/LittleEndian.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace office::engine {

class BiffStream {
public:
    static constexpr size_t kMaxRecordData = 8224;

    size_t position() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }

    void begin(uint16_t type) {
        assert(!open_);
        recordStart_ = bytes_.size();
        u16(type);
        u16(0);
        open_ = true;
    }
    void end() {
        assert(open_);
        size_t length = bytes_.size() - recordStart_ - 4;
        assert(length <= kMaxRecordData);
        patch16(recordStart_ + 2, static_cast<uint16_t>(length));
        open_ = false;
    }
    // Where the open record starts, and how much more data it can take.
    size_t recordStart() const { return recordStart_; }
    size_t room() const { return kMaxRecordData - (bytes_.size() - recordStart_ - 4); }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) { rt::AppendLittleEndian(bytes_, v); }
    void u32(uint32_t v) { rt::AppendLittleEndian(bytes_, v); }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        rt::AppendLittleEndian(bytes_, bits);
    }
    void patch16(size_t at, uint16_t v) { rt::StoreLittleEndian(bytes_.data() + at, v); }
    void patch32(size_t at, uint32_t v) { rt::StoreLittleEndian(bytes_.data() + at, v); }

    // Characters of a string: one byte each when every unit fits in Latin-1
    // ("compressed"), else UTF-16. The caller has written the flag byte.
    void chars(std::u16string_view text, bool compressed) {
        for (char16_t c : text) {
            if (compressed)
                u8(static_cast<uint8_t>(c));
            else
                u16(c);
        }
    }
    // A string with an 8-bit length (sheet and font names).
    void shortString(std::u16string_view text) {
        bool compressed = IsCompressible(text);
        u8(static_cast<uint8_t>(text.size()));
        u8(compressed ? 0 : 1);
        chars(text, compressed);
    }
    // A string with a 16-bit length (number formats).
    void longString(std::u16string_view text) {
        bool compressed = IsCompressible(text);
        u16(static_cast<uint16_t>(text.size()));
        u8(compressed ? 0 : 1);
        chars(text, compressed);
    }

    static bool IsCompressible(std::u16string_view text) {
        for (char16_t c : text)
            if (c > 0xFF)
                return false;
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t recordStart_ = 0;
    bool open_ = false;
};

} // namespace office::engine
