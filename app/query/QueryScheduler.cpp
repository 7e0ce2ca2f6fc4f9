#include "QueryScheduler.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace app {

QueryScheduler::QueryScheduler(QueryLimits limits, RequestPacer& pacer)
    : limits_(limits), pacer_(pacer), allowed_(std::max<int32_t>(limits.parallel, 1)) {}

void QueryScheduler::Run(size_t count, const Job& job) {
    {
        std::lock_guard lock(mutex_);
        count_ = count;
    }
    const auto extra = static_cast<size_t>(std::max<int32_t>(limits_.parallel, 1) - 1);
    std::vector<std::jthread> helpers;
    helpers.reserve(std::min(extra, count));
    for (size_t i = 0; i < extra && i + 1 < count; ++i)
        helpers.emplace_back([this, &job] { Work(job); });
    Work(job);
}

void QueryScheduler::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

int32_t QueryScheduler::allowed() const {
    std::lock_guard lock(mutex_);
    return allowed_;
}

int32_t QueryScheduler::pushbacks() const {
    std::lock_guard lock(mutex_);
    return pushbacks_;
}

bool QueryScheduler::HasWork() const { return !retries_.empty() || next_ < count_; }

void QueryScheduler::Work(const Job& job) {
    std::unique_lock lock(mutex_);
    while (true) {
        // A worker with nothing left to take leaves; a number queued again later is taken by
        // the worker that queued it, which is still here.
        changed_.wait(lock, [&] { return stopped_ || !HasWork() || active_ < allowed_; });
        if (stopped_ || !HasWork())
            return;
        Item item{next_, 0};
        if (!retries_.empty()) {
            item = retries_.front();
            retries_.pop_front();
        } else {
            ++next_;
        }
        ++active_;
        const uint64_t episode = episode_;
        lock.unlock();

        AttemptResult result = job(item.index, item.attempt, item.attempt >= limits_.retries);

        lock.lock();
        --active_;
        if (NoteContact(result)) {
            // Given up: the number is left, with every one not answered, for the caller to fail.
            changed_.notify_all();
            lock.unlock();
            if (giveUp_)
                giveUp_();
            lock.lock();
            continue;
        }
        if (result.pushback && item.attempt < limits_.retries) {
            retries_.push_back({item.index, item.attempt + 1});
            OnPushback(result, episode);
        } else if (result.pushback) {
            OnGivenUp(result);
        } else {
            OnAnswer();
        }
        changed_.notify_all();
    }
}

void QueryScheduler::SetGiveUpHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    giveUp_ = std::move(hook);
}

bool QueryScheduler::unreachable() const {
    std::lock_guard lock(mutex_);
    return unreachable_;
}

bool QueryScheduler::NoteContact(const AttemptResult& result) {
    if (result.reached) {
        reached_ = true;
        refusedInARow_ = 0;
    } else if (result.unreachable && !reached_ && !unreachable_ &&
               ++refusedInARow_ >= 2 * std::max<int32_t>(limits_.parallel, 1)) {
        unreachable_ = true;
        stopped_ = true;
        return true;
    }
    return false;
}

void QueryScheduler::OnPushback(const AttemptResult& result, uint64_t episodeAtStart) {
    ++pushbacks_;
    answeredInARow_ = 0;
    // A service never reached is not one under load: a round of K refusals pauses for the
    // first backoff, neither narrowing nor doubling, so the batch soon knows it is down.
    if (!reached_ && result.unreachable) {
        if (refusedInARow_ % std::max<int32_t>(limits_.parallel, 1) == 0)
            pacer_.PauseFor(kFirstBackoff);
        return;
    }
    // A Retry-After is honoured up to the longest backoff, so a reply cannot hold the batch for hours.
    const auto retryAfter =
        std::chrono::milliseconds(std::min<int64_t>(result.retryAfterSeconds, kLongestBackoff.count()) * 1000);
    if (episodeAtStart != episode_) {
        if (result.retryAfterSeconds >= 0)
            pacer_.PauseFor(retryAfter);
        return;
    }
    ++episode_;
    allowed_ = std::max(1, allowed_ / 2);
    if (result.retryAfterSeconds >= 0) {
        pacer_.PauseFor(retryAfter);
    } else {
        pacer_.PauseFor(backoff_);
        backoff_ = std::min<std::chrono::milliseconds>(backoff_ * 2, kLongestBackoff);
    }
}

void QueryScheduler::OnGivenUp(const AttemptResult& result) {
    // No retry follows: a wait the service asked for is still kept, but a guessed backoff
    // would only hold the next numbers back. A service that is down then fails a batch at
    // the pace of its refusals, not a minute per number.
    ++pushbacks_;
    answeredInARow_ = 0;
    backoff_ = kFirstBackoff;
    if (result.retryAfterSeconds >= 0)
        pacer_.PauseFor(
            std::chrono::milliseconds(std::min<int64_t>(result.retryAfterSeconds, kLongestBackoff.count()) * 1000));
}

void QueryScheduler::OnAnswer() {
    backoff_ = kFirstBackoff;
    if (++answeredInARow_ >= kGrowAfter && allowed_ < limits_.parallel) {
        ++allowed_;
        answeredInARow_ = 0;
    }
}

} // namespace app
