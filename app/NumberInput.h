#pragma once

// The ways numbers come in besides the designed drop: paste from the clipboard (popup
// item and Ctrl+V) and the open dialog (popup item and Ctrl+O), and the hint the empty
// list shows about them. Each replaces the list as the drop does.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

std::optional<int64_t> OnPasteNumbers(std::span<const uint64_t> args);
std::optional<int64_t> OnOpenNumberFiles(std::span<const uint64_t> args);

// The list's hint while it has no rows, which offers the previous list when there is one.
void ShowEmptyListHint();

} // namespace app
