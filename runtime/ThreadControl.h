#pragma once

// Cooperative ending of worker threads. The thread module's TerminateThread never
// kills a thread: it raises the thread's flag, and the thread's own code asks here
// before each step it must not take once stopped (a request, a write) and returns.

namespace rt {

// True when TerminateThread has been called for the calling thread. The runtime
// reaches the flag in "kernel32.dll" (the program directory first, then the system
// loader's search) on first use; false when that module cannot be loaded or the
// calling thread was not started through it.
bool ThreadTerminationRequested();

} // namespace rt
