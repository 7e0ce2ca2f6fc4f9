#pragma once

// A unit's stored mouse pointer data (common property 7) as a cursor: 4 bytes hold
// a pointer id (0: the default pointer, otherwise one of the platform's standard
// pointer ids); longer data is a cursor image.

#include <QCursor>

#include <cstddef>
#include <optional>
#include <span>

namespace rt {

// The cursor for pointer data; nothing for the default pointer or data that holds none.
std::optional<QCursor> CursorFromPointerData(std::span<const std::byte> data);

} // namespace rt
