#pragma once

// The one way this module records why a call failed: the calling thread's last error,
// kept where kernel32's GetLastError reads it, as on Windows.

#include "WinInet.h"

namespace wininet {

// Records `code` as the calling thread's last error.
void SetLastError(DWORD code);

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
