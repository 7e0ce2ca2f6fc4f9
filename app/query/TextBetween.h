#pragma once

// Cutting a piece out of a text between two markers, and the value of a header line.
// Texts are GBK; searches step over double-byte characters whole.

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

#include <cstdint>

namespace app {

// The GBK bytes of the token "#引号", which a marker uses where it means a double quote.
inline constexpr const char kQuoteToken[] = "#\xD2\xFD\xBA\xC5";

// The bytes strictly between the first `left` found from `start` (0 and 1 both mean the
// first byte) and the first `right` after it; empty when either marker is missing.
rt::Text TextBetween(const rt::call::TextArg& source, const rt::call::TextArg& left, const rt::call::TextArg& right,
                     int32_t start = 0, bool ignoreCase = false);

// The text after the first ":", trimmed of spaces; empty when there is no ":".
rt::Text HeaderValue(const rt::call::TextArg& text);

} // namespace app
