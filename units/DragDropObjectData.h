#pragma once

// The drag-and-drop object's own properties (8-11), its events and its stored
// form in the window template, free of Qt so that a template can be written
// without widgets.
//
// `AcceptText`, `AcceptHtml`, `AcceptUrl`, `AcceptFiles` are booleans, all false
// by default. Their block is five 32-bit little-endian words: version (above 1
// fails the load), then the four flags as 0 or 1.

#include "runtime/template/ReadResult.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace units {

enum class DragDropObjectProperty : int32_t { AcceptText = 8, AcceptHtml, AcceptUrl, AcceptFiles };
constexpr int32_t kDragDropObjectPropertyCount = 12;

enum class DragDropObjectEvent : int32_t { TextDropped = 0, HtmlDropped = 1, UrlDropped = 2, FilesDropped = 3 };

// The formats a drop target takes.
struct DropAcceptance {
    bool text = false;
    bool html = false;
    bool url = false;
    bool files = false;

    bool operator==(const DropAcceptance&) const = default;
};

rt::ReadResult<DropAcceptance> ReadDragDropObjectBlock(std::span<const std::byte> data);
std::vector<std::byte> WriteDragDropObjectBlock(const DropAcceptance& accept);

} // namespace units
