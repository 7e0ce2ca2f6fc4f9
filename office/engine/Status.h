#pragma once

// The engine's outcomes are the file layer's, so a failed save passes up unchanged.

#include "runtime/files/Status.h"

namespace office::engine {

using rt::Status;
template <class T> using Result = rt::Result<T>;

} // namespace office::engine
