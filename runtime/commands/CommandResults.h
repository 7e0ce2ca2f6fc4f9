#pragma once

// Small helpers the core commands share for reading arguments and writing results.

#include "runtime/Memory.h"
#include "runtime/Value.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace rt::core {

// A text argument as a view of its bytes; a null pointer is the empty text.
inline std::string_view TextArgument(int32_t count, const Triplet* args, int32_t i) {
    return Arg(count, args, i).text();
}

// An optional integer argument: nullopt when the caller omitted it.
inline std::optional<int32_t> OptionalInt(int32_t count, const Triplet* args, int32_t i) {
    Triplet t = Arg(count, args, i);
    return t.given() ? std::optional<int32_t>(t.asInt()) : std::nullopt;
}

inline void ReturnInt(Triplet* result, int32_t v) { *result = Triplet::Int(v); }
inline void ReturnBool(Triplet* result, bool v) { *result = Triplet::Bool(v); }
// Texts are always returned as a block, an empty one holding just the NUL.
inline void ReturnTextBlock(Triplet* result, char* block) { *result = Triplet::Text(block); }
inline void ReturnText(Triplet* result, std::string_view s) {
    // An empty view may carry a null pointer, which must not reach memcpy.
    ReturnTextBlock(result, NewTextBlock(s.empty() ? std::string_view("") : s));
}
// An empty byte set is the null block.
inline void ReturnByteSet(Triplet* result, const void* data, size_t n) {
    *result = Triplet::ByteSet(NewByteSetBlock({static_cast<const uint8_t*>(data), n}));
}

} // namespace rt::core
