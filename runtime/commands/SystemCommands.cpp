// TickCount, GetRunDirectory, SetClipboardText and GetClipboardText.

#include "CommandResults.h"
#include "CoreCommands.h"
#include "runtime/RuntimeApp.h"
#include "runtime/WindowSystem.h"

#include <ctime>

namespace rt::core {

void TickCount(Triplet* result, int32_t count, const Triplet* args) {
    (void)count;
    (void)args;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: 5 s and 250000000 ns give 5250 milliseconds.
    uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Wraps like the platform's 32-bit tick count; callers take differences.
    ReturnInt(result, static_cast<int32_t>(static_cast<uint32_t>(milliseconds)));
}

void GetRunDirectory(Triplet* result, int32_t count, const Triplet* args) {
    (void)count;
    (void)args;
    // Returns the directory stored on the runtime instance; it is not worked out again on each
    // call.
    ReturnText(result, RuntimeApp::Instance().programDirectory);
}

void SetClipboardText(Triplet* result, int32_t count, const Triplet* args) {
    WindowSystem* windows = RuntimeApp::Instance().windowSystem;
    // Returns false when there is no window system, without reading the text argument.
    ReturnBool(result, windows && windows->SetClipboardText(TextArgument(count, args, 0)));
}

void GetClipboardText(Triplet* result, int32_t count, const Triplet* args) {
    (void)count;
    (void)args;
    WindowSystem* windows = RuntimeApp::Instance().windowSystem;
    // Without a window system the result is an empty text, the same as an empty clipboard.
    ReturnText(result, windows ? windows->ClipboardText() : std::string());
}

} // namespace rt::core
