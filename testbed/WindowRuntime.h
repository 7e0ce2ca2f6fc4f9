#pragma once

// The runtime with its Qt window layer for the life of one small program (a test's
// or a benchmark's): the runtime is reset and a window system made; at the end a
// started program is shut down and everything reset, so the next one starts clean.

#include "runtime/LibraryRecord.h"
#include "runtime/window/QtWindowSystem.h"

#include <memory>

namespace testbed {

class WindowRuntime {
public:
    WindowRuntime();
    ~WindowRuntime();
    WindowRuntime(const WindowRuntime&) = delete;
    WindowRuntime& operator=(const WindowRuntime&) = delete;

    rt::QtWindowSystem& system() { return *system_; }

private:
    std::unique_ptr<rt::QtWindowSystem> system_;
};

// The core library holding only the window and menu types, for programs whose other
// units come from the libraries under test.
const rt::LibraryRecord& WindowAndMenuLibrary();

} // namespace testbed
