#include "WindowLayout.h"

#include "MainWindowIds.h"

#include "runtime/window/WindowGates.h"

#include <algorithm>

namespace app {

std::optional<int64_t> OnWindowSized(std::span<const uint64_t> args) {
    // Raised once after loading without a size; the live window's changes carry it.
    if (args.size() < 2)
        return std::nullopt;
    const auto width = static_cast<int32_t>(args[0]);
    const auto height = static_cast<int32_t>(args[1]);
    rt::SetUnitProperty(ids::kWindow, ids::kList, ids::kPropertyWidth, -1, static_cast<uint32_t>(std::max(width, 0)));
    rt::SetUnitProperty(ids::kWindow, ids::kList, ids::kPropertyHeight, -1,
                        static_cast<uint32_t>(std::max(height - kListTop, 0)));
    return std::nullopt;
}

} // namespace app
