#pragma once

// Numbers pasted from the clipboard: one per line. A line of tab-separated cells
// (copied from a spreadsheet) gives its first cell that looks like a tracking number,
// else its first cell that holds something. Spaces and tabs around a number are
// dropped, and lines that hold nothing else are left out.

#include <string>
#include <string_view>
#include <vector>

namespace app {

// GBK in, GBK out: tabs, spaces and line breaks are single bytes in GBK and never
// part of a double-byte character.
std::vector<std::string> PastedNumbers(std::string_view textGbk);

} // namespace app
