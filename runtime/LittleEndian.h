#pragma once

// Writing fixed-width little-endian fields: the window template, the units' blocks
// and the spreadsheet files all store their numbers so. Reading them is the
// bounds-checked ByteReader's (template/ByteReader.h).

#include <concepts>
#include <cstddef>

namespace rt {

// Writes the sizeof(T) bytes of `value` at `at` (bytes of any one-byte type).
template <std::unsigned_integral T, class Byte> constexpr void StoreLittleEndian(Byte* at, T value) {
    static_assert(sizeof(Byte) == 1);
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<Byte>((value >> (8 * i)) & 0xFF);
}

// Appends them to a byte container (std::string, std::vector of bytes).
template <std::unsigned_integral T, class Bytes> void AppendLittleEndian(Bytes& out, T value) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    StoreLittleEndian(out.data() + at, value);
}

} // namespace rt
