#pragma once

// Writing the window template and the window's type data in the stored format,
// so fixtures and the program's own window are data rather than counted bytes.
// Records are laid out one after another in record order and the window table's
// slot words are 0; the other slot words are written as the model holds them.
// Reading written bytes and writing the model again gives the same bytes.
//
// A model that the format cannot hold (a NUL inside a zero-terminated text, a
// record id whose class disagrees with its body, a size past 2^31 - 1, a window
// type data version outside 0-6) throws std::invalid_argument.

#include "runtime/template/WindowTemplate.h"

#include <cstddef>
#include <vector>

namespace rt {

std::vector<std::byte> WriteWindowTemplate(const WindowTemplate& model);

// Writes the fields that data.version holds; later fields are left out.
std::vector<std::byte> WriteWindowTypeData(const WindowTypeData& data);

} // namespace rt
