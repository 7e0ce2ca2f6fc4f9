#pragma once

// Decoding of the %XX escapes in the service's replies.

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

namespace app {

// Every "%" and the two bytes after it become one byte; everything else passes through
// byte for byte ("+" stays "+"). A digit byte outside 0-9A-F (either case) counts -2 and a
// digit past the end counts 0; the byte is the low 8 bits of 16 * first + second, and a
// decoded 0 adds nothing. With `utf8`, the decoded bytes are then read as UTF-8 and
// converted to GBK.
rt::Text UrlDecode(const rt::call::TextArg& text, bool utf8 = false);

} // namespace app
