#pragma once

// Code-page conversions of runtime texts through the platform's MultiByteToWideChar and
// WideCharToMultiByte, reached as DLL commands. Wide texts are byte sets of UTF-16LE
// units that end with a zero unit.

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

#include <cstdint>

namespace app {

inline constexpr int32_t kCodePageUtf8 = 65001;
inline constexpr int32_t kCodePageGbk = 936;

// A UTF-8 text as GBK; characters GBK cannot hold become "?".
rt::Text Utf8TextToGbk(const rt::call::TextArg& text);

// The text's UTF-16 units, terminator included; empty when it cannot be converted.
rt::ByteSet MultiByteToWide(const rt::call::TextArg& text, int32_t codePage = kCodePageUtf8);

// The UTF-16 units up to the first zero unit in the code page; empty for an empty byte set.
rt::Text WideToMultiByte(const rt::ByteSet& wide, int32_t codePage);

} // namespace app
