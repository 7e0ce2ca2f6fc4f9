#pragma once

// The history database: every list the tool loaded, every query of a number and every
// trace entry a number ever had, kept in a SQLite file (the default) or on a PostgreSQL
// server, through one portable schema.
//
// Threads. The store owns one thread, and the database connection lives on it alone.
// Every member may be called from any thread. RecordList and RecordQuery only queue
// their rows and return at once; the store's thread commits what is queued at least
// every 200 ms, and at once when 100 rows wait, so a killed process loses only the rows
// of its last moments. The reads wait for the store's thread, which first commits what
// was queued before them, so a read sees every earlier record. The store's thread never
// calls back into the caller, so the main thread may wait on it without deadlock.
//
// Failures. A database the tool cannot use (corrupt, locked by another process for more
// than a few seconds, read-only, not a history database, from a newer version of the
// tool, a full disk, a server that is down or refuses the login) makes the store
// unavailable: from then on records are dropped and reads answer nothing, the tool goes
// on without history, and the file is left as it is. The reason is given once.
//
// Texts. Numbers, cells, reasons, messages and trace entries are runtime texts (GBK), as
// the rows hold them; the database keeps them as UTF-8 and hands them back as GBK.
// Sources and the reasons the store gives are UTF-8. Times are milliseconds since the
// Unix epoch.

#include "HistoryLocation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace history {

// One entry of a number's trace, as the service gave it.
struct TraceEntry {
    std::string time;        // GBK, e.g. "2026-12-13 09:30:00"
    std::string description; // GBK
};

struct StoredEntry : TraceEntry {
    int64_t firstSeenMs = 0; // when any query first stored it
};

// What one query of a number ended with.
struct QueryResult {
    int64_t askedAtMs = 0;       // when the query ended
    bool answered = false;       // the service answered (any status but 查询失败)
    int32_t status = 0;          // the row's status (app::RowStatus), stored as this number
    std::string company;         // GBK: the company cell
    std::string traceCell;       // GBK: the trace cell
    std::string reason;          // GBK: why there is no trace (无记录, 查询失败), else empty
    std::string message;         // GBK: the service's message, else empty
    std::string latestEntryTime; // GBK: the time of the newest trace entry, else empty
};

// The stored queries found for a list of numbers: (index into that list, query), in index
// order, only for the numbers that have one, so that a long list of new numbers costs nothing.
using FoundQueries = std::vector<std::pair<size_t, QueryResult>>;

struct RestoredRow {
    std::string number;                // GBK, the bytes as the list held them
    bool sendable = true;              // false: never sent (see RecordList)
    std::optional<QueryResult> latest; // the row's latest stored query, if any
};

struct RestoredList {
    int64_t listId = 0;
    int64_t loadedAtMs = 0;
    std::vector<std::string> sources; // UTF-8
    std::vector<RestoredRow> rows;    // in the list's order
};

class HistoryStore;

// Opens (creating or migrating as needed) the history at `location` for the desktop
// `desktopId` (see DesktopId). Waits up to 3 s for a file another process holds locked
// and up to 5 s for a server that does not answer. Never changes a database it refuses.
// A store is destroyed before the Qt application object (its driver is a Qt plugin).
// Answers the store (null when history is off), or why the database cannot be used.
rt::Result<std::unique_ptr<HistoryStore>> OpenHistory(const Location& location, const std::string& desktopId);

class HistoryStore {
public:
    ~HistoryStore(); // commits what is queued, then closes
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // --- Records (queued; return at once) ---------------------------------------------

    // A loaded list: where its numbers came from (file names, or a word for a paste), its
    // numbers in order (GBK) and, ascending, the rows never to be sent (a line that could
    // not be read exactly, whose number is a stand-in, or an empty one). Answers the list's
    // id for RecordQuery and UnansweredRows.
    int64_t RecordList(std::vector<std::string> sourcesUtf8, std::vector<std::string> numbersGbk,
                       std::vector<int32_t> unsendableRows);
    // The end of one query of the number at `row` (0-based) of the list, with the full
    // trace the service gave (any order; entries already stored are kept once).
    void RecordQuery(int64_t listId, int32_t row, std::string numberGbk, QueryResult result,
                     std::vector<TraceEntry> entries);

    // --- Reads (wait for the store's thread) --------------------------------------------

    // This desktop's most recently recorded list, each row with its latest stored query.
    std::optional<RestoredList> LastList();
    // The rows (0-based, in order) of the list that have no answered query yet.
    std::vector<int32_t> UnansweredRows(int64_t listId);
    // Every stored entry of the number, each once, newest first (by entry time).
    std::vector<StoredEntry> Trace(const std::string& numberGbk);
    // The latest stored answered query of each number (from any list, any desktop), in the
    // order given, for telling what changed since: a failed query says nothing about the
    // parcel. One read for a whole batch.
    FoundQueries PreviousQueries(std::span<const std::string> numbersGbk);

    // --- State ------------------------------------------------------------------------

    // Waits until everything queued so far is committed (or dropped by a failure).
    void Flush();
    // False once the database failed; records are dropped from then on.
    bool Available() const;
    // The reason the store became unavailable (UTF-8), the first time it is asked after
    // that happened; empty before and on every later call.
    std::optional<std::string> TakeUnavailableReason();

    class Worker;

private:
    explicit HistoryStore(std::unique_ptr<Worker> worker);
    friend rt::Result<std::unique_ptr<HistoryStore>> OpenHistory(const Location& location,
                                                                 const std::string& desktopId);

    std::unique_ptr<Worker> worker_;
};

} // namespace history
