#pragma once

// The engine's texts are UTF-8. The file formats want UTF-16 and a column's
// auto-fit wants a display width; both are computed here, on valid UTF-8 only
// (texts are made valid when they enter a cell).

#include <cstddef>
#include <string>
#include <string_view>

namespace office::engine {

bool IsValidUtf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// Length in UTF-16 code units, the measure of Excel's text limits.
size_t Utf16Length(std::string_view validUtf8);
std::u16string ToUtf16(std::string_view validUtf8);

// Width in character cells of the widest line: East Asian wide and full-width
// characters take two cells, control characters none, everything else one.
double DisplayWidth(std::string_view validUtf8);

} // namespace office::engine
