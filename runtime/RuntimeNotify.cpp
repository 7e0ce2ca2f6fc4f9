/*
 * Answers requests from libraries, which are handed this function when they start. Event
 * suspension, memory and the program's paths are answered here. Any other request goes to the
 * window system, and 0 is returned when nothing handles it.
 */
#include "Gates.h"
#include "RuntimeApp.h"
#include "WindowSystem.h"

namespace rt {

intptr_t RuntimeNotify(int32_t request, intptr_t param1, intptr_t param2) {
    auto& app = RuntimeApp::Instance();
    switch (request) {
    case notify::kSuspendEvents:
        return ++app.eventSuspension;
    case notify::kResumeEvents: {
        int32_t current = app.eventSuspension.load();
        // Lowers the count by one but never below zero. A failed compare-exchange reloads current
        // and retries.
        while (current > 0 && !app.eventSuspension.compare_exchange_weak(current, current - 1)) {
        }
        return app.eventSuspension.load();
    }
    case notify::kAllocate:
        // A param2 of zero selects AllocMemory, and any other value selects TryAllocMemory.
        return reinterpret_cast<intptr_t>(param2 == 0 ? AllocMemory(static_cast<size_t>(param1))
                                                      : TryAllocMemory(static_cast<size_t>(param1)));
    case notify::kFree:
        FreeMemory(reinterpret_cast<void*>(param1));
        return 0;
    case notify::kProgramDirectory:
        // The returned pointer stays valid only until the string is cleared by shutdown or Reset.
        return reinterpret_cast<intptr_t>(app.programDirectory.c_str());
    case notify::kProgramFileName:
        return reinterpret_cast<intptr_t>(app.programFileName.c_str());
    default:
        break;
    }
    if (app.windowSystem) {
        bool handled = false;
        intptr_t answer = app.windowSystem->Notify(request, param1, param2, handled);
        if (handled)
            return answer;
    }
    return 0;
}

} // namespace rt
