/*
 * Keeps each thread's last error code in a thread-local that starts at ERROR_SUCCESS, so
 * SetLastError on one thread never changes what GetLastError answers on another.
 */
#include "LastError.h"
#include "Kernel32.h"

namespace kernel32 {
namespace {
thread_local DWORD t_lastError = win::ERROR_SUCCESS;
} // namespace

void SetThreadError(DWORD code) { t_lastError = code; }
DWORD ThreadError() { return t_lastError; }

} // namespace kernel32

// --- GetLastError -------------------------------------------------------------------
DWORD GetLastError(void) { return kernel32::ThreadError(); }

// --- SetLastError -------------------------------------------------------------------
void SetLastError(DWORD code) { kernel32::SetThreadError(code); }
