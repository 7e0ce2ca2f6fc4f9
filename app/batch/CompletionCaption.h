#pragma once

// The caption shown when a batch ends: the number count and the elapsed time in
// whole seconds, or whole minutes from 60 seconds on (leftover seconds dropped), and
// " 失败【k】" after it when k numbers failed, so a failed batch never reads as a good one,
// then " 更新【k】" when k rows changed since their previous query.

#include <cstdint>
#include <string>

namespace app {

// GBK caption for `count` numbers queried between two tick counts (milliseconds).
std::string CompletionCaption(int32_t count, int32_t startTick, int32_t endTick, int32_t failed = 0,
                              int32_t changed = 0);

} // namespace app
