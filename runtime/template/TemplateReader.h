#pragma once

// Reading the window template and the window's type data from their stored
// bytes. Every length, count and offset is checked against the bytes at hand;
// malformed input gives a failed result with the first error, never a read past
// the end, an exception or a process exit. The window layer shows a failure as
// the template error box.

#include "runtime/template/ReadResult.h"
#include "runtime/template/WindowTemplate.h"

#include <cstddef>
#include <span>

namespace rt {

// The whole template: window table, window records and their records. Besides the
// bounds, it requires a window table of whole (id, slot) pairs, distinct window
// ids, at least one record per window with record 0 the window's own record,
// distinct record ids, and no bytes after the last window.
ReadResult<WindowTemplate> ReadWindowTemplate(std::span<const std::byte> data);

// The window's type data (record 0's type data). Empty data gives the defaults of
// WindowTypeData; a version above 6 or bytes after the last field are errors.
ReadResult<WindowTypeData> ReadWindowTypeData(std::span<const std::byte> data);

} // namespace rt
