#pragma once

// Runs a batch's numbers on up to K workers at once, politely.
//
// The calling thread is the first worker; K-1 more threads are started by Run and joined
// before it returns, so no worker outlives the batch. Each worker takes the next number
// (a number to retry first), runs the job for it, and takes the next.
//
// The service pushes back with 429 or 503 or by refusing the connection. A pushback
// pauses every request of the batch (RequestPacer) for the reply's Retry-After, or else
// for a backoff that doubles from 1 s up to 60 s, halves the number of workers allowed
// at once, and queues the number again until it has had its retries; a pushback on a
// number's last attempt ends that number and keeps only a Retry-After wait. Replies to
// requests that were already in flight when the pushback was acted on belong to the
// same episode: they retry their number but neither halve nor pause again. After a run
// of answered numbers one more worker is allowed, up to K.
//
// A service that cannot be reached at all ends the batch at once: when no attempt of the
// batch has reached the service and 2 × K attempts in a row failed to connect, no number
// starts any more (unreachable() answers true) and the give-up hook runs once, so the
// caller can end what is in flight and fail what was not answered. Until some attempt
// has reached the service, each round of K refusals pauses for the first backoff, without
// doubling it or narrowing the numbers in flight, so that end comes after two rounds,
// within seconds. A service that answered once keeps every retry of every number.
//
// Stop (any thread) wakes the workers that wait for their turn; the job's own stop
// check and the batch's request watch end what is in flight.

#include "RequestPacer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace app {

struct QueryLimits {
    int32_t parallel = 4;      // K, 1..16
    int32_t ratePerSecond = 0; // 0: no ceiling
    int32_t retries = 2;       // per number
};

// What one attempt at a number came to.
struct AttemptResult {
    bool pushback = false;          // the service asked to slow down or refused: try again later
    int32_t retryAfterSeconds = -1; // the reply's Retry-After, -1 when it had none
    bool reached = false;           // some request of the attempt reached the service
    bool unreachable = false;       // the attempt ended at a request that could not connect
};

class QueryScheduler {
public:
    // attempt counts from 0; on the final attempt no retry follows, so the job writes the row
    // whatever the outcome. Called on the workers' threads, several at once.
    using Job = std::function<AttemptResult(size_t index, int32_t attempt, bool final)>;

    static constexpr std::chrono::seconds kFirstBackoff{1};
    static constexpr std::chrono::seconds kLongestBackoff{60};
    // Answered numbers in a row that allow one more worker.
    static constexpr int32_t kGrowAfter = 8;

    QueryScheduler(QueryLimits limits, RequestPacer& pacer);
    QueryScheduler(const QueryScheduler&) = delete;
    QueryScheduler& operator=(const QueryScheduler&) = delete;

    // Runs the job for every index below count; returns when all are done or after Stop.
    void Run(size_t count, const Job& job);
    // Any thread: no number starts any more, waiting workers return.
    void Stop();
    // Before Run: runs once, on the worker that saw the last refusal, when the batch gives
    // up on a service it could never reach.
    void SetGiveUpHook(std::function<void()> hook);
    // Whether the batch gave up on a service it could never reach.
    bool unreachable() const;

    // Workers allowed at once now (K at the start).
    int32_t allowed() const;
    // Pushbacks seen so far.
    int32_t pushbacks() const;

private:
    struct Item {
        size_t index;
        int32_t attempt;
    };
    void Work(const Job& job);
    bool HasWork() const;
    void OnPushback(const AttemptResult& result, uint64_t episodeAtStart);
    void OnGivenUp(const AttemptResult& result);
    void OnAnswer();
    // Counts the attempts that failed to connect; true when the batch gives up now.
    bool NoteContact(const AttemptResult& result);

    const QueryLimits limits_;
    RequestPacer& pacer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    size_t count_ = 0;
    size_t next_ = 0;
    std::deque<Item> retries_;
    int32_t active_ = 0;
    int32_t allowed_;
    int32_t answeredInARow_ = 0;
    std::chrono::milliseconds backoff_ = kFirstBackoff;
    uint64_t episode_ = 0;
    int32_t pushbacks_ = 0;
    bool stopped_ = false;
    bool reached_ = false;      // some attempt of the batch reached the service
    int32_t refusedInARow_ = 0; // attempts in a row that could not connect
    bool unreachable_ = false;
    std::function<void()> giveUp_;
};

} // namespace app
