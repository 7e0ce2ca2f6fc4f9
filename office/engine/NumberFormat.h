#pragma once

// Number format texts as the spreadsheet takes them, and the built-in format
// numbers that the binary file format refers to without writing the text.

#include <string>
#include <string_view>

namespace office::engine {

inline constexpr std::string_view kGeneralFormat = "General";
// The text format: whatever is put into such a cell stays text.
inline constexpr std::string_view kTextFormat = "@";
// A date with a time, given to dates put into a General cell.
inline constexpr std::string_view kDateTimeFormat = "yyyy/m/d h:mm";
inline constexpr std::string_view kDateFormat = "yyyy/m/d";

// "General" for every spelling that means it: the empty text, any case of
// "General", and the Chinese local name "G/通用格式".
std::string NormalizeNumberFormat(std::string_view format);

// The built-in number of a format that means the same in every locale, or -1.
int BuiltinNumberFormatId(std::string_view format);

} // namespace office::engine
