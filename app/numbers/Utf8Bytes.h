#pragma once

// Bytes that should be UTF-8 (paths, the user's files): whether they are, and how to show
// them in a message when they are not.

#include <string>
#include <string_view>

namespace app {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The bytes with control bytes and those that are not well-formed UTF-8 shown as \xHH.
std::string ShownBytes(std::string_view bytes);

} // namespace app
