#pragma once

// Little-endian writing and reading of the fixed-width fields in the list view's
// blocks (properties, records, image lists). Blocks are kept as byte strings, as
// property values carry them.

#include "runtime/LittleEndian.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace units {

inline void AppendI32(std::string& out, int32_t value) { rt::AppendLittleEndian(out, static_cast<uint32_t>(value)); }
inline void AppendU16(std::string& out, uint16_t value) { rt::AppendLittleEndian(out, value); }

// A NUL-terminated text.
inline void AppendText(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\0');
}

// A 32-bit length and the bytes.
inline void AppendCounted(std::string& out, std::string_view bytes) {
    AppendI32(out, static_cast<int32_t>(bytes.size()));
    out.append(bytes);
}

// Reading from a byte string that the caller has checked to be long enough.
inline uint32_t LoadU32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}
inline uint16_t LoadU16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

} // namespace units
