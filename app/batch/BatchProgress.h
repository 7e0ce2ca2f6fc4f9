#pragma once

// How far a running batch has got, and when it is worth saying so.
//
// The batch counts each number whose query ended (and the failed ones among them). An
// update is due at most every 250 ms, so the caption and the terminal line change at most
// four times a second however fast the numbers end. The time left is estimated from the
// pace of the last 30 s, and only once the batch has run 10 s: earlier paces say little.
// Ticks are the runtime's 32-bit millisecond counter; differences are taken modulo 2^32.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace app {

class BatchProgress {
public:
    static constexpr uint32_t kUpdateIntervalMs = 250;
    static constexpr uint32_t kEstimateAfterMs = 10'000;
    static constexpr uint32_t kPaceWindowMs = 30'000;

    BatchProgress(int32_t total, int32_t startTick);

    // A number's query ended; `failed` when its row is 查询失败.
    void NumberEnded(bool failed);
    // True when an update is due at `tick` (250 ms after the start or the last update);
    // it is then taken as shown.
    bool TakeUpdate(int32_t tick);

    int32_t total() const { return total_; }
    int32_t ended() const { return ended_; }
    int32_t failed() const { return failed_; }
    // Seconds left at `tick` at the recent pace; none in the first 10 s, or when no number
    // ended within the pace window.
    std::optional<int32_t> SecondsLeft(int32_t tick) const;

private:
    struct Sample {
        int32_t tick;
        int32_t ended;
    };
    uint32_t Since(int32_t from, int32_t tick) const;

    const int32_t total_;
    const int32_t startTick_;
    int32_t ended_ = 0;
    int32_t failed_ = 0;
    int32_t lastUpdateTick_;
    std::deque<Sample> samples_; // one per update within the pace window, oldest first
};

// " 剩余约 X 分钟" (whole minutes, rounded) or " 剩余约 X 秒" under a minute; UTF-8.
std::string TimeLeftText(int32_t seconds);
// The running caption: the designed running text, " 【k/N】", " 失败【f】" when f > 0, and the
// time left once known (GBK).
std::string ProgressCaption(const BatchProgress& progress, int32_t tick);
// The terminal's progress line: "k/N", the failures and the time left (UTF-8).
std::string ProgressLine(const BatchProgress& progress, int32_t tick);

} // namespace app
