/*
 * Reads PARCELQ_NOW as a service time when it is set and readable; otherwise it uses the system
 * clock floored to whole seconds.
 */
#include "WatchClock.h"

#include "StallRule.h"

#include <cstdlib>
#include <string>

namespace app {

std::chrono::sys_seconds WatchNow() {
    if (const char* pinned = std::getenv(std::string(kNowVariable).c_str()))
        if (auto instant = ServiceTimeInstant(pinned))
            return *instant;
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace app
