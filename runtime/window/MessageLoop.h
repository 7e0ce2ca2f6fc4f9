#pragma once

// The message loop (RunProgram) and pending-message processing (ProcessEvents).
//
// Qt's event loop is the pump; every event passes the runtime's message filter
// (one application-wide event filter, MessageFilter.h) before it is delivered.
// RunProgram pumps until the quit message: it is posted when the last loaded
// window has been destroyed after RunProgram started. Idle callbacks run on the
// main thread each time the loop is about to block for want of events (also in
// nested loops of modal windows and popups); a callback whose window is gone is
// dropped. Calls carried from workers arrive as posted events and run in the
// loop like any other message.

#include <cstdint>
#include <vector>

namespace rt {

class QtWindowSystem;

// An idle callback: routine(parameter), registered for a window handle.
using IdleRoutine = void (*)(intptr_t parameter);

class MessageLoop {
public:
    explicit MessageLoop(QtWindowSystem& system) : system_(system) {}

    // Runs the loop until the quit message; returns at once when no window is loaded.
    void Run();
    // Handles the waiting messages and returns; leaves a pending quit message alone.
    void ProcessPending();
    // Posts the quit message, which ends Run.
    void PostQuit();
    bool quitPending() const { return quit_; }

    // Registers an idle callback for a window handle; false for a duplicate.
    bool AddIdleCallback(int32_t windowHandle, IdleRoutine routine, intptr_t parameter);
    void RemoveIdleCallbacks(int32_t windowHandle);
    void ClearIdleCallbacks() { idle_.clear(); }
    // Runs the idle callbacks of windows that still exist (connected to the dispatcher).
    void RunIdle();

private:
    struct IdleCallback {
        int32_t windowHandle;
        IdleRoutine routine;
        intptr_t parameter;
    };

    QtWindowSystem& system_;
    std::vector<IdleCallback> idle_;
    bool quit_ = false;
    bool inIdle_ = false;
};

} // namespace rt
