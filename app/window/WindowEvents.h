#pragma once

// The window's own events and its two buttons: the window opened and going, files dropped
// on the list, 开始查询 and 停止.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// FilesDropped of the drop target: (address of the dropped text).
std::optional<int64_t> OnFilesDropped(std::span<const uint64_t> args);
// The window's event 0: registers the list as the drop target's window.
std::optional<int64_t> OnWindowLoaded(std::span<const uint64_t> args);
// 开始查询: a batch over every row, from the first.
std::optional<int64_t> OnStartClicked(std::span<const uint64_t> args);
std::optional<int64_t> OnStopClicked(std::span<const uint64_t> args);
// The window's event 2.
std::optional<int64_t> OnWindowDestroyed(std::span<const uint64_t> args);

} // namespace app
