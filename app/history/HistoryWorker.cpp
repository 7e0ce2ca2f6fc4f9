#include "HistoryWorker.h"

#include "Database.h"
#include "HistoryTables.h"

#include <future>

namespace history {
namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

HistoryStore::Worker::Worker(Location location, std::string desktop)
    : location_(std::move(location)), desktop_(std::move(desktop)), listIds_(std::random_device()()),
      thread_([this] { Run(); }) {}

HistoryStore::Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

rt::Status HistoryStore::Worker::WaitOpened() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return openState_ != OpenState::Opening; });
    return opened_;
}

void HistoryStore::Worker::Run() {
    std::string refusal;
    auto database = Database::Open(location_, &refusal);
    {
        std::lock_guard lock(mutex_);
        openState_ = database ? OpenState::Open : OpenState::Refused;
        if (!database) {
            opened_ = rt::Status::Error(refusal);
            available_ = false;
        }
    }
    done_.notify_all();
    if (!database)
        return;
    {
        HistoryTables tables(*database);
        Serve(tables);
    }
}

bool HistoryStore::Worker::CommitDue(std::chrono::steady_clock::time_point now) const {
    return !writes_.empty() && (flushWanted_ || stopping_ || !reads_.empty() || pendingRows_ >= kCommitRows ||
                                now >= firstPending_ + kCommitEvery);
}

void HistoryStore::Worker::Serve(HistoryTables& tables) {
    // The batch being written; its emptied buffer becomes the next queue's, so that a long
    // run of records does not grow a new queue for every commit.
    std::vector<PendingWrite> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        bool work = stopping_ || flushWanted_ || !reads_.empty() || CommitDue(std::chrono::steady_clock::now());
        if (!work) {
            // Woken by the first record of a batch (to start its clock), a full batch, a read,
            // a flush or the end; the clock of a batch ends the timed wait.
            if (writes_.empty())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, firstPending_ + kCommitEvery);
            continue;
        }
        if (CommitDue(std::chrono::steady_clock::now())) {
            batch.swap(writes_);
            pendingRows_ = 0;
            uint64_t upTo = queued_;
            lock.unlock();
            std::string reason;
            // Records that arrive after a failure are dropped unwritten.
            auto outcome = HistoryTables::Outcome::Committed;
            for (int attempt = 0; available_ && attempt < kWriteAttempts; ++attempt) {
                outcome = tables.Write(batch, &reason);
                if (outcome != HistoryTables::Outcome::TryAgain)
                    break;
            }
            if (outcome != HistoryTables::Outcome::Committed)
                MarkUnavailable(reason);
            // A queue that grew long while the database was slow is not kept.
            if (batch.capacity() > kKeptQueueCapacity)
                std::vector<PendingWrite>().swap(batch);
            batch.clear();
            lock.lock();
            committed_ = upTo;
            done_.notify_all();
        }
        if (writes_.empty()) {
            flushWanted_ = false;
            committed_ = queued_;
            done_.notify_all();
        }
        while (!reads_.empty() && reads_.front().after <= committed_) {
            auto read = std::move(reads_.front().run);
            reads_.pop_front();
            lock.unlock();
            read(available_ ? &tables : nullptr);
            lock.lock();
        }
        if (stopping_ && writes_.empty() && reads_.empty())
            return;
    }
}

void HistoryStore::Worker::Enqueue(PendingWrite write, size_t rows) {
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return queued_ - committed_ < kMostPending || !available_; });
        bool first = writes_.empty();
        if (first)
            firstPending_ = std::chrono::steady_clock::now();
        writes_.push_back(std::move(write));
        pendingRows_ += rows;
        ++queued_;
        // The thread is woken to start the commit clock, and again when a batch is full.
        if (!first && pendingRows_ < kCommitRows)
            return;
    }
    wake_.notify_one();
}

int64_t HistoryStore::Worker::RecordList(std::vector<std::string> sources, std::vector<std::string> numbers,
                                         std::vector<int32_t> unsendableRows) {
    ListWrite write;
    write.desktop = desktop_;
    write.sources = std::move(sources);
    write.numbers = std::move(numbers);
    write.unsendableRows = std::move(unsendableRows);
    {
        std::lock_guard lock(mutex_);
        // Ids are drawn, not counted, so that desktops sharing a server never collide;
        // the load times of one process only increase, so its last list is its newest.
        do
            write.listId = static_cast<int64_t>(listIds_() >> 1);
        while (write.listId == 0);
        lastLoadedAtMs_ = std::max(NowMs(), lastLoadedAtMs_ + 1);
        write.loadedAtMs = lastLoadedAtMs_;
    }
    int64_t id = write.listId;
    // A list is committed with the next batch at the latest, and promptly: it counts as a full batch.
    if (available_)
        Enqueue(std::move(write), kCommitRows);
    return id;
}

void HistoryStore::Worker::RecordQuery(QueryWrite write) {
    if (available_)
        Enqueue(std::move(write), 1);
}

void HistoryStore::Worker::RunRead(std::function<void(HistoryTables*)> read) {
    {
        std::lock_guard lock(mutex_);
        reads_.push_back({queued_, std::move(read)});
    }
    wake_.notify_one();
}

bool HistoryStore::Worker::Ask(const std::function<bool(HistoryTables&, std::string*)>& read) {
    if (!available_)
        return false;
    std::promise<bool> answer;
    RunRead([&](HistoryTables* tables) {
        std::string reason;
        bool ok = tables && read(*tables, &reason);
        if (tables && !ok)
            MarkUnavailable(reason);
        answer.set_value(ok);
    });
    return answer.get_future().get();
}

void HistoryStore::Worker::Flush() {
    std::unique_lock lock(mutex_);
    uint64_t target = queued_;
    if (committed_ >= target)
        return;
    flushWanted_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return committed_ >= target; });
}

void HistoryStore::Worker::MarkUnavailable(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (!available_.exchange(false))
        return;
    unavailableReason_ = reason;
    writes_.clear();
    pendingRows_ = 0;
    // A record waiting for room in the queue goes on: nothing is written any more.
    done_.notify_all();
}

std::optional<std::string> HistoryStore::Worker::TakeUnavailableReason() {
    std::lock_guard lock(mutex_);
    if (available_ || reasonTaken_)
        return std::nullopt;
    reasonTaken_ = true;
    return unavailableReason_;
}

} // namespace history
