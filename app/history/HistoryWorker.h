#pragma once

// The store's thread: it owns the database connection, commits the queued records in
// batches (at least every kCommitEveryMs, at once when kCommitRows rows wait) and runs
// the reads, each after committing what was queued before it.

#include "HistoryStore.h"
#include "PendingWrite.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace history {

class HistoryTables;

class HistoryStore::Worker {
public:
    static constexpr std::chrono::milliseconds kCommitEvery{200};
    static constexpr size_t kCommitRows = 100;
    // How often a batch is tried when the server ends it for a conflict with another writer.
    static constexpr int kWriteAttempts = 3;
    // Records whose room the queue keeps between commits.
    static constexpr size_t kKeptQueueCapacity = 4 * kCommitRows;
    // Records queued or being committed at most: a burst (a long list failing at once)
    // waits for the thread to catch up instead of growing the queue without bound.
    static constexpr uint64_t kMostPending = 20 * kCommitRows;

    // Starts the thread, which opens the database.
    Worker(Location location, std::string desktop);
    // Commits what is queued, closes the database and ends the thread.
    ~Worker();

    // Waits for the open: Ok when the database is ready, else why it cannot be used.
    rt::Status WaitOpened();

    int64_t RecordList(std::vector<std::string> sources, std::vector<std::string> numbers,
                       std::vector<int32_t> unsendableRows);
    void RecordQuery(QueryWrite write);
    // Runs read(tables, &reason) on the thread and waits for it; false when the store is
    // unavailable or the read failed (which makes it unavailable).
    bool Ask(const std::function<bool(HistoryTables&, std::string*)>& read);
    void Flush();
    bool Available() const { return available_; }
    const std::string& desktop() const { return desktop_; }
    std::optional<std::string> TakeUnavailableReason();

private:
    void Run();
    void Serve(HistoryTables& tables);
    void Enqueue(PendingWrite write, size_t rows);
    void RunRead(std::function<void(HistoryTables*)> read);
    void MarkUnavailable(const std::string& reason);
    bool CommitDue(std::chrono::steady_clock::time_point now) const;

    const Location location_;
    const std::string desktop_;

    std::mutex mutex_;
    std::condition_variable wake_; // the thread waits for work
    std::condition_variable done_; // callers wait for the open, a commit or a read
    enum class OpenState { Opening, Open, Refused } openState_ = OpenState::Opening;
    rt::Status opened_ = rt::Status::Ok();
    std::vector<PendingWrite> writes_;
    size_t pendingRows_ = 0;
    std::chrono::steady_clock::time_point firstPending_;
    struct Read {
        uint64_t after; // runs once the writes queued before it are committed
        std::function<void(HistoryTables*)> run;
    };
    std::deque<Read> reads_;
    uint64_t queued_ = 0;    // writes queued so far
    uint64_t committed_ = 0; // of them, committed or dropped
    bool flushWanted_ = false;
    bool stopping_ = false;
    std::atomic<bool> available_{true};
    std::string unavailableReason_;
    bool reasonTaken_ = false;
    std::mt19937_64 listIds_;
    int64_t lastLoadedAtMs_ = 0;

    std::thread thread_; // last: starts once everything above is ready
};

} // namespace history
