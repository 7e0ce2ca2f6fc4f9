/*
 * Forwards every HistoryStore call to its Worker, which owns the connection on the store's thread.
 * Records are moved into the worker's queue. Each read passes Ask a lambda that runs the
 * HistoryTables read and fills a local of the calling method. The method returns that local, which
 * stays empty when the read failed.
 */
#include "HistoryStore.h"

#include "HistoryTables.h"
#include "HistoryWorker.h"

namespace history {

rt::Result<std::unique_ptr<HistoryStore>> OpenHistory(const Location& location, const std::string& desktopId) {
    // History being off is not an error: the result holds a null store.
    if (location.kind == Location::Kind::Off)
        return std::unique_ptr<HistoryStore>();
    auto worker = std::make_unique<HistoryStore::Worker>(location, desktopId);
    // WaitOpened blocks until the worker has opened or refused the database; on refusal the worker
    // is released as this returns, and its status is passed on.
    if (rt::Status opened = worker->WaitOpened(); !opened)
        return opened;
    // Uses new rather than make_unique, because the constructor is private and only this friend
    // may call it.
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(worker)));
}

HistoryStore::HistoryStore(std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {}

HistoryStore::~HistoryStore() = default;

int64_t HistoryStore::RecordList(std::vector<std::string> sourcesUtf8, std::vector<std::string> numbersGbk,
                                 std::vector<int32_t> unsendableRows) {
    return worker_->RecordList(std::move(sourcesUtf8), std::move(numbersGbk), std::move(unsendableRows));
}

void HistoryStore::RecordQuery(int64_t listId, int32_t row, std::string numberGbk, QueryResult result,
                               std::vector<TraceEntry> entries) {
    // The arguments travel as one queued record; nothing reaches the database before the worker's
    // next commit.
    worker_->RecordQuery({listId, row, std::move(numberGbk), std::move(result), std::move(entries)});
}

std::optional<RestoredList> HistoryStore::LastList() {
    std::optional<RestoredList> list;
    worker_->Ask([&](HistoryTables& tables, std::string* reason) {
        auto read = tables.LastList(worker_->desktop(), reason);
        // The tables answer a list with id 0 when this desktop has none, so both that case and a
        // failed read leave the result empty.
        if (read && read->listId != 0)
            list = std::move(*read);
        // Tells Ask whether the read succeeded; on failure the tables have set *reason.
        return read.has_value();
    });
    return list;
}

// A failed read and a list whose rows are all answered both give an empty vector.
std::vector<int32_t> HistoryStore::UnansweredRows(int64_t listId) {
    std::vector<int32_t> rows;
    worker_->Ask([&](HistoryTables& tables, std::string* reason) {
        auto read = tables.UnansweredRows(listId, reason);
        if (read)
            rows = std::move(*read);
        return read.has_value();
    });
    return rows;
}

std::vector<StoredEntry> HistoryStore::Trace(const std::string& numberGbk) {
    std::vector<StoredEntry> entries;
    worker_->Ask([&](HistoryTables& tables, std::string* reason) {
        auto read = tables.Trace(numberGbk, reason);
        if (read)
            entries = std::move(*read);
        return read.has_value();
    });
    return entries;
}

// Results keep the indexes the tables gave, in the order of numbersGbk; a failed read answers no
// results at all.
FoundQueries HistoryStore::PreviousQueries(std::span<const std::string> numbersGbk) {
    FoundQueries results;
    worker_->Ask([&](HistoryTables& tables, std::string* reason) {
        auto read = tables.PreviousQueries(numbersGbk, reason);
        if (read)
            results = std::move(*read);
        return read.has_value();
    });
    return results;
}

void HistoryStore::Flush() { worker_->Flush(); }

bool HistoryStore::Available() const { return worker_->Available(); }

std::optional<std::string> HistoryStore::TakeUnavailableReason() { return worker_->TakeUnavailableReason(); }

} // namespace history
