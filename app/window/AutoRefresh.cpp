/*
 * Drives the automatic refresh from a repeating timer that looks at the schedule every few
 * seconds. StartAutoRefresh creates the schedule and the timer and hooks batch ends, so each
 * finished batch restarts the interval; StopAutoRefresh undoes all three. The state lives in one
 * function-local static. The look interval reaches the timer only if SetRefreshClock runs before
 * StartAutoRefresh, while its clock applies at every later call.
 */
#include "AutoRefresh.h"

#include "app/batch/BatchQuery.h"
#include "app/results/ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/watch/RefreshSchedule.h"
#include "app/watch/WatchSettings.h"

#include "runtime/window/RepeatingCall.h"

#include <memory>
#include <optional>
#include <vector>

namespace app {
namespace {

// Often enough that a refresh starts within a few seconds of being due, rarely enough to cost nothing.
constexpr std::chrono::seconds kLookEvery{5};

struct RefreshState {
    RefreshClock clock;
    std::chrono::milliseconds lookEvery = kLookEvery;
    std::optional<RefreshSchedule> schedule;
    std::unique_ptr<rt::RepeatingCall> looking;
};

RefreshState& State() {
    static RefreshState state;
    return state;
}

std::chrono::steady_clock::time_point Now() {
    const RefreshState& state = State();
    // An empty clock means the real steady clock; SetRefreshClock can replace it.
    return state.clock ? state.clock() : std::chrono::steady_clock::now();
}

void LookAtTheClock() {
    RefreshState& state = State();
    // The schedule is empty after StopAutoRefresh, so a late tick does nothing.
    if (!state.schedule)
        return;
    // A bad stored value turns the refresh off; the settings dialog refuses such values.
    auto settings = StoredWatchSettings();
    const auto now = Now();
    if (!settings || !state.schedule->due(now, settings->refreshMinutes, BatchRunning() || ExportInProgress()))
        return;
    // The interval restarts now even when every row is final and no batch starts.
    state.schedule->batchEnded(now);
    const RowTable& table = Rows();
    std::vector<RowStatus> statuses;
    statuses.reserve(static_cast<size_t>(table.size()));
    for (int32_t row = 0; row < table.size(); ++row)
        statuses.push_back(table.status(row));
    std::vector<int32_t> rows = RowsToRefresh(statuses);
    if (!rows.empty())
        StartBatch(rows);
}

} // namespace

void StartAutoRefresh() {
    RefreshState& state = State();
    state.schedule.emplace(Now());
    state.looking = std::make_unique<rt::RepeatingCall>(state.lookEvery, LookAtTheClock);
    SetBatchOverHook(NoteBatchEndedForRefresh);
}

void StopAutoRefresh() {
    SetBatchOverHook({});
    RefreshState& state = State();
    state.looking.reset();
    state.schedule.reset();
}

void NoteBatchEndedForRefresh() {
    RefreshState& state = State();
    if (state.schedule)
        state.schedule->batchEnded(Now());
}

void SetRefreshClock(RefreshClock clock, std::chrono::milliseconds lookEvery) {
    State().clock = std::move(clock);
    State().lookEvery = lookEvery;
}

} // namespace app
