#pragma once

// Whether the tests run on an X display with a window manager (the desktop test run starts
// one); the tests of what depends on frames, focus and window titles skip themselves elsewhere.

#include <cstdlib>
#include <string_view>

namespace app_testing {

inline bool OnADesktop() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string_view(platform) == "xcb" && std::getenv("DISPLAY");
}

} // namespace app_testing
