/*
 * A jthread calls tick after each full interval; a stop request cuts the wait short and ends the
 * loop.
 */
#include "ProgressTicker.h"

namespace app {

ProgressTicker::ProgressTicker(std::chrono::milliseconds interval, std::function<void()> tick)
    : thread_([this, interval, tick = std::move(tick)](std::stop_token stop) {
          std::unique_lock lock(mutex_);
          // The predicate is always false, so waits end only on timeout or stop.
          while (!wake_.wait_for(lock, stop, interval, [] { return false; }) && !stop.stop_requested()) {
              lock.unlock();
              tick();
              lock.lock();
          }
      }) {}

ProgressTicker::~ProgressTicker() {
    thread_.request_stop();
    thread_.join();
}

} // namespace app
