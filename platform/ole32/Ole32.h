#pragma once

// Exports of the ole32 stand-in module (ole32.dll in the program directory).
// There are no COM objects on this platform: initialisation only counts, per
// thread, so that callers see the results they expect from balanced calls.

#include "platform/WinTypes.h"

#define OLE32_EXPORT __attribute__((visibility("default")))

extern "C" {

// S_OK on the thread's first call, S_FALSE when already initialised; E_INVALIDARG for a non-null reserved.
OLE32_EXPORT HRESULT CoInitialize(LPVOID reserved);
// Undoes one successful CoInitialize of the calling thread; extra calls do nothing.
OLE32_EXPORT void CoUninitialize(void);
// Like CoInitialize (it initialises COM too), for the OLE layer.
OLE32_EXPORT HRESULT OleInitialize(LPVOID reserved);
// Undoes one OleInitialize, including its COM initialisation.
OLE32_EXPORT void OleUninitialize(void);

} // extern "C"
