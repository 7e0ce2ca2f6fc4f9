#pragma once

// The ways numbers come in besides the designed drop: paste from the clipboard (popup
// item and Ctrl+V) and the open dialog (popup item and Ctrl+O). Each replaces the list as
// the drop does.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

std::optional<int64_t> OnPasteNumbers(std::span<const uint64_t> args);
std::optional<int64_t> OnOpenNumberFiles(std::span<const uint64_t> args);

} // namespace app
