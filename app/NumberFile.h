#pragma once

// Dropped number files come from Linux as often as from Windows: they may use LF
// or CRLF line ends and may be UTF-8 (with or without a byte-order mark) or GBK.
// They are normalised to GBK text with CRLF line ends before they are split.

#include <string>
#include <string_view>

namespace app {

std::string NormaliseNumberFile(std::string_view bytes);

} // namespace app
