#pragma once

// The caption shown when a batch ends: the number count and the elapsed time in
// whole seconds, or whole minutes from 60 seconds on (leftover seconds dropped).

#include <cstdint>
#include <string>

namespace app {

// GBK caption for `count` numbers queried between two tick counts (milliseconds).
std::string CompletionCaption(int32_t count, int32_t startTick, int32_t endTick);

} // namespace app
