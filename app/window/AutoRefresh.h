#pragma once

// Refresh on a timer: while the window is open, every refresh_minutes (the stored
// setting, read each time the clock is looked at, 0 = off) the rows that are not final are
// asked again through StartBatch, with the settings, scheduler and Stop of any batch. The
// interval counts from the end of the last batch; a refresh never starts while a batch or
// an export runs.

#include <chrono>
#include <functional>

namespace app {

// Main thread: the window opened; the clock starts being looked at.
void StartAutoRefresh();
// Main thread: the window is going; no refresh starts any more.
void StopAutoRefresh();
// Main thread: a batch ended (or was stopped): the next refresh is one interval later.
void NoteBatchEndedForRefresh();

// Tests: the clock the refresh reads (an empty function: the steady clock again) and how
// often it is looked at (taken by the next StartAutoRefresh).
using RefreshClock = std::function<std::chrono::steady_clock::time_point()>;
void SetRefreshClock(RefreshClock clock, std::chrono::milliseconds lookEvery);

} // namespace app
