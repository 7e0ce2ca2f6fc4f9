#pragma once

// The calling thread's last error, the one way this module reports why a call failed.

#include "WinInetTypes.h"

namespace wininet {

// Records `code` as the thread's last error, here and in kernel32's slot when that module
// is present beside this one (so GetLastError there sees it, as on Windows).
void SetLastError(DWORD code);
// The thread's last error as this module recorded it.
DWORD GetLastError();

// Records `code` and answers FALSE / a null handle, for the common failure return.
inline BOOL Fail(DWORD code) {
    SetLastError(code);
    return kFalse;
}
inline HINTERNET FailHandle(DWORD code) {
    SetLastError(code);
    return nullptr;
}

} // namespace wininet
