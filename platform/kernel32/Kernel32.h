#pragma once

// Exports of the kernel32 stand-in module (kernel32.dll in the program directory).
// Everything is exported under its Windows name with C linkage; the program binds
// these by name at run time and never links against the module.

#include "platform/WinTypes.h"

#define KERNEL32_EXPORT __attribute__((visibility("default")))

extern "C" {

// --- Threads (thread.cpp) ---------------------------------------------------------

// Starts `start(parameter)` on a new thread; answers a thread handle, or null.
KERNEL32_EXPORT HANDLE CreateThread(SECURITY_ATTRIBUTES* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// STILL_ACTIVE while the thread runs, its start routine's result afterwards.
KERNEL32_EXPORT BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Asks the thread to end at its next check; never stops it by force.
KERNEL32_EXPORT BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// Releases a handle; the thread itself runs on.
KERNEL32_EXPORT BOOL CloseHandle(HANDLE handle);
// Whether TerminateThread has been called for the calling thread (not a Windows export).
KERNEL32_EXPORT BOOL ThreadTerminationRequested(void);

// --- Code pages (codepage.cpp) ----------------------------------------------------

KERNEL32_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR output,
                                        int outputSize);
KERNEL32_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength, LPSTR output,
                                        int outputSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// --- Last error (lasterror.cpp) ---------------------------------------------------

KERNEL32_EXPORT DWORD GetLastError(void);
KERNEL32_EXPORT void SetLastError(DWORD code);

} // extern "C"
