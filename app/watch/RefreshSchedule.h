#pragma once

// When the open window asks again about the rows that are not final. The interval is
// counted from the last batch's end (or from the window's opening): rows a batch has just
// asked about are not asked again right after it. A refresh is never due while a batch
// runs, nor with the refresh turned off. The clock is the caller's, so that tests can
// move it.

#include "app/rows/RowStatus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace app {

// Rows that no later query can change: signed for, or an empty line.
bool StatusIsFinal(RowStatus status);

// The rows a refresh asks about, in list order: every row whose status is not final.
std::vector<int32_t> RowsToRefresh(std::span<const RowStatus> statuses);

class RefreshSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // `now` starts the first interval.
    explicit RefreshSchedule(Clock::time_point now) : since_(now) {}

    // A batch (a refresh or any other) ended at `now`: the next refresh is one interval after it.
    void batchEnded(Clock::time_point now) { since_ = now; }
    // Whether a refresh is due at `now` with `minutes` between refreshes (0: off).
    bool due(Clock::time_point now, int32_t minutes, bool batchRunning) const;

private:
    Clock::time_point since_;
};

} // namespace app
