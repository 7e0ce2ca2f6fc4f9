/*
 * Wraps an optional history store for the tool. open resolves a location from the command-line
 * choice or the configured one, and keeps a store only when opening succeeds. Every record and
 * read first checks isOpen, so without a usable store records are dropped and reads come back
 * empty. recordList stores the loaded list and keeps its id in listId_; recordAnswer drops answers
 * while that id is 0, so a list must be recorded or chosen with useList before its answers are
 * recorded.
 */
#include "ToolHistory.h"

#include "app/numbers/NumberFile.h"

#include "app/history/HistoryLocation.h"
#include "app/history/HistoryStore.h"

namespace app {

ToolHistory::ToolHistory() = default;
ToolHistory::~ToolHistory() = default;

namespace {

// A --history path, when given, is parsed; otherwise the configured location is used, and either
// can fail with a status.
rt::Result<history::Location> ChosenLocation(const HistoryChoice& choice) {
    return choice.location ? history::ParseLocation(*choice.location) : history::ConfiguredLocation();
}

} // namespace

rt::Status CheckHistoryAddress(const HistoryChoice& choice) {
    // Only checks that the location resolves; the store is not opened here.
    return choice.off ? rt::Status::Ok() : ChosenLocation(choice).status();
}

rt::Status ToolHistory::open(const HistoryChoice& choice) {
    // Closing first means a failed or turned-off open leaves no store and a list id of 0 from any
    // earlier session.
    close();
    if (choice.off)
        return rt::Status::Ok();
    auto location = ChosenLocation(choice);
    if (!location)
        return location.status();
    auto opened = history::OpenHistory(*location, history::DesktopId());
    if (!opened)
        return opened.status();
    store_ = std::move(*opened);
    return rt::Status::Ok();
}

void ToolHistory::close() {
    store_.reset();
    listId_ = 0;
}

// A store that stopped working counts as closed, though takeTrouble and flush still reach it.
bool ToolHistory::isOpen() const { return store_ && store_->Available(); }

void ToolHistory::recordList(const std::vector<std::string>& sourcesUtf8, const RowTable& rows) {
    // Reset before the open check, so answers after an unrecorded list attach to no list.
    listId_ = 0;
    if (!isOpen())
        return;
    std::vector<std::string> numbers;
    std::vector<int32_t> unsendable;
    numbers.reserve(static_cast<size_t>(rows.size()));
    for (int32_t r = 0; r < rows.size(); ++r) {
        numbers.emplace_back(rows.number(r));
        if (!rows.sendable(r))
            unsendable.push_back(r);
    }
    listId_ = store_->RecordList(sourcesUtf8, std::move(numbers), std::move(unsendable));
}

void ToolHistory::recordAnswer(const RowTable& rows, int32_t row) {
    if (!isOpen() || listId_ == 0 || row < 0 || row >= rows.size())
        return;
    history::QueryResult result;
    result.askedAtMs = rows.askedAtMs(row);
    const RowStatus status = rows.status(row);
    // Failed and NotQueried rows are stored as not answered; the status itself goes in as its
    // integer value.
    result.answered = status != RowStatus::Failed && status != RowStatus::NotQueried;
    result.status = static_cast<int32_t>(status);
    result.company = rows.company(row);
    result.traceCell = rows.traceCell(row);
    result.reason = rows.reason(row);
    result.message = rows.message(row);
    result.latestEntryTime = rows.latestTraceTime(row);
    std::vector<history::TraceEntry> entries;
    for (TraceEntry& entry : rows.trace(row))
        entries.push_back({std::move(entry.time), std::move(entry.description)});
    store_->RecordQuery(listId_, row, std::string(rows.number(row)), std::move(result), std::move(entries));
}

std::optional<StoredList> ToolHistory::lastList() {
    if (!isOpen())
        return std::nullopt;
    std::optional<history::RestoredList> restored = store_->LastList();
    if (!restored)
        return std::nullopt;
    NumberLines lines;
    lines.lines.reserve(restored->rows.size());
    for (const history::RestoredRow& row : restored->rows) {
        // An empty number is never sent anyway; any other unsendable one is a stand-in.
        lines.lines.push_back({row.number, row.sendable});
        // Counts unsendable rows that still have a number; for rows "", "123" (sendable) and an
        // unsendable "AB", the count is 1.
        lines.inexactCount += !row.sendable && !row.number.empty() ? 1 : 0;
    }
    StoredList list;
    list.listId = restored->listId;
    // The table is built from the numbers first, and answers are then set by index, which matches
    // the order of restored->rows.
    list.rows.replace(lines);
    for (size_t i = 0; i < restored->rows.size(); ++i) {
        const std::optional<history::QueryResult>& latest = restored->rows[i].latest;
        if (!latest)
            continue;
        const auto row = static_cast<int32_t>(i);
        list.rows.setCompany(row, latest->company);
        RowAnswer answer;
        answer.trace = latest->traceCell;
        answer.message = latest->message;
        answer.latestEntryTime = latest->latestEntryTime;
        // Status 0 (not queried) and any value from kRowStatusCount upward are shown as Failed; a
        // stored 3 becomes RowStatus 3.
        const bool known = latest->status > 0 && latest->status < kRowStatusCount;
        answer.status = known ? static_cast<RowStatus>(latest->status) : RowStatus::Failed;
        answer.reason = latest->reason;
        answer.askedAtMs = latest->askedAtMs;
        list.rows.setAnswer(row, answer);
    }
    return list;
}

std::vector<std::pair<size_t, QueryGist>> ToolHistory::previousQueries(const std::vector<std::string>& numbersGbk) {
    std::vector<std::pair<size_t, QueryGist>> gists;
    if (!isOpen())
        return gists;
    // Only in-range statuses other than 0 are kept; each index points into numbersGbk.
    for (auto& [index, stored] : store_->PreviousQueries(numbersGbk))
        if (stored.status > 0 && stored.status < kRowStatusCount)
            gists.emplace_back(index, QueryGist{static_cast<RowStatus>(stored.status), std::move(stored.traceCell)});
    return gists;
}

std::vector<TraceEntry> ToolHistory::trace(std::string_view numberGbk) {
    std::vector<TraceEntry> entries;
    if (!isOpen())
        return entries;
    for (history::StoredEntry& entry : store_->Trace(std::string(numberGbk)))
        entries.push_back({std::move(entry.time), std::move(entry.description)});
    return entries;
}

std::optional<std::string> ToolHistory::takeTrouble() {
    // Asks the store even when it is not available; nullopt only when there is no store.
    return store_ ? store_->TakeUnavailableReason() : std::nullopt;
}

void ToolHistory::flush() {
    if (store_)
        store_->Flush();
}

} // namespace app
