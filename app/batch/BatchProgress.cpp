/*
 * Tracks a running batch: counts ended and failed numbers, lets an update through at most every
 * interval, and estimates time left from samples taken at each update. It also formats the
 * progress as a GBK caption and a UTF-8 terminal line.
 */
#include "BatchProgress.h"

#include "app/declared/ToolTexts.h"

#include "runtime/Gbk.h"

#include <algorithm>
#include <cmath>

namespace app {

BatchProgress::BatchProgress(int32_t total, int32_t startTick)
    : total_(total), startTick_(startTick), lastUpdateTick_(startTick) {
    // The start sample gives the first estimate a base before any update has been taken.
    samples_.push_back({startTick, 0});
}

// Unsigned subtraction wraps, so a counter that rolled over still gives the true gap. For example,
// from -10 (0xFFFFFFF6) to 5 gives 15.
uint32_t BatchProgress::Since(int32_t from, int32_t tick) const {
    return static_cast<uint32_t>(tick) - static_cast<uint32_t>(from);
}

void BatchProgress::NumberEnded(bool failed) {
    ++ended_;
    if (failed)
        ++failed_;
}

bool BatchProgress::TakeUpdate(int32_t tick) {
    if (Since(lastUpdateTick_, tick) < kUpdateIntervalMs)
        return false;
    lastUpdateTick_ = tick;
    samples_.push_back({tick, ended_});
    // Keep the newest sample older than the window, so the pace always spans the whole window.
    while (samples_.size() > 2 && Since(samples_[1].tick, tick) >= kPaceWindowMs)
        samples_.pop_front();
    return true;
}

// Pace comes from the oldest kept sample. For example, 60 numbers ended over 30000 ms is 500 ms
// each; with 40 numbers left that gives ceil(20000 / 1000) = 20 s. The 1e9 cap keeps the cast
// within int32.
std::optional<int32_t> BatchProgress::SecondsLeft(int32_t tick) const {
    if (Since(startTick_, tick) < kEstimateAfterMs || ended_ >= total_)
        return std::nullopt;
    const Sample& oldest = samples_.front();
    const int32_t endedInWindow = ended_ - oldest.ended;
    const uint32_t windowMs = Since(oldest.tick, tick);
    if (endedInWindow <= 0 || windowMs == 0)
        return std::nullopt;
    const double msPerNumber = static_cast<double>(windowMs) / endedInWindow;
    const double seconds = std::ceil(msPerNumber * (total_ - ended_) / 1000.0);
    return static_cast<int32_t>(std::min(seconds, 1e9));
}

// Below a minute, 0 is shown as 1 second. At a minute or more, the minutes are rounded: 90 s gives
// 1.5, which rounds to 2 minutes.
std::string TimeLeftText(int32_t seconds) {
    if (seconds < 60)
        return " 剩余约 " + std::to_string(std::max(seconds, 1)) + " 秒";
    return " 剩余约 " + std::to_string(static_cast<int64_t>(std::lround(seconds / 60.0))) + " 分钟";
}

std::string ProgressCaption(const BatchProgress& progress, int32_t tick) {
    std::string text = " 【" + std::to_string(progress.ended()) + "/" + std::to_string(progress.total()) + "】";
    if (progress.failed() > 0)
        text += " 失败【" + std::to_string(progress.failed()) + "】";
    if (auto left = progress.SecondsLeft(tick))
        text += TimeLeftText(*left);
    return ToolTextGbk(ToolText::CaptionRunning) + rt::Utf8ToGbk(text);
}

std::string ProgressLine(const BatchProgress& progress, int32_t tick) {
    std::string line = std::to_string(progress.ended()) + "/" + std::to_string(progress.total());
    if (progress.failed() > 0)
        line += " 失败 " + std::to_string(progress.failed());
    if (auto left = progress.SecondsLeft(tick))
        line += TimeLeftText(*left);
    return line;
}

} // namespace app
