#pragma once

// The calling thread's last-error code: the one place the module's functions
// record why they failed, read back through GetLastError.

#include "platform/WinTypes.h"

namespace kernel32 {

void SetThreadError(DWORD code);
DWORD ThreadError();

// Records `code` and answers `result`, for one-line failure returns.
template <class T> T Fail(DWORD code, T result) {
    SetThreadError(code);
    return result;
}

} // namespace kernel32
