#pragma once

// The window caption, where the tool says what it is doing and how a command ended.

#include <string_view>

namespace app {

// Main thread: shows the text (GBK) as the caption of the tool's window.
void SetCaption(std::string_view textGbk);

} // namespace app
