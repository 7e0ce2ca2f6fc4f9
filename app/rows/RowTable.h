#pragma once

// rows/ — the list's rows with one owner, their statuses, and the history that keeps them.
//
// The rows of the list, with one owner: every row's number as it was read, whether it may
// be sent, and what its queries found (company, trace cell, the service's message, status,
// reason, when it was asked and its whole trace). The batch writes here; the list, the
// exports, the copy commands, the headless output and the triage commands read from here.
//
// Main thread only, except the numbers: they never change while the rows exist, so a batch
// holds them (ListNumbers) and reads them on its workers while the rows are replaced.
//
// A 100,000-row list must stay small: the numbers share one block, texts that repeat across
// rows (company codes, messages, reasons) are held once, and a row's trace cell and trace
// entries share one heap block.

#include "RowStatus.h"
#include "app/numbers/NumberFile.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

// One entry of a number's trace as the service gave it (GBK).
struct TraceEntry {
    std::string time;
    std::string description;
    bool operator==(const TraceEntry&) const = default;
};

// The numbers of a list as they were read, in one block; never changed once built.
class ListNumbers {
public:
    explicit ListNumbers(const NumberLines& lines);
    int32_t size() const { return static_cast<int32_t>(sendable_.size()); }
    // GBK bytes; empty for a row that does not exist.
    std::string_view at(int32_t row) const;
    // Held exactly and not empty.
    bool sendable(int32_t row) const;
    size_t heapBytes() const;

private:
    std::string bytes_;
    std::vector<size_t> ends_;
    std::vector<bool> sendable_;
};

// What one query of a row found, as the batch hands it to the table. The company arrives
// before the rest (RowTable::setCompany).
struct RowAnswer {
    std::string trace;               // GBK: the trace cell (the newest entry, or the service's message)
    bool writesTrace = true;         // false when no trace reply came: cell, message and entries stay
    std::string message;             // GBK: the trace reply's message ("ok" when it carried a trace)
    std::vector<TraceEntry> entries; // newest first
    // The newest entry's time: the first entry's, or, for an answer restored without its
    // entries, the stored one.
    std::string latestEntryTime;
    RowStatus status = RowStatus::NotQueried;
    std::string reason;    // GBK: why there is no trace (无记录, 查询失败); empty otherwise
    int64_t askedAtMs = 0; // milliseconds since the epoch
};

class RowTable {
public:
    RowTable();

    // Every row replaced by one per line, none queried yet.
    void replace(const NumberLines& lines);
    int32_t size() const { return numbers_->size(); }
    bool empty() const { return size() == 0; }

    // --- Reading (a row out of range reads as empty and NotQueried) ---
    std::string_view number(int32_t row) const { return numbers_->at(row); }
    bool sendable(int32_t row) const { return numbers_->sendable(row); }
    // The numbers, for a batch to read on its workers.
    std::shared_ptr<const ListNumbers> numbers() const { return numbers_; }
    std::string_view company(int32_t row) const;
    std::string_view traceCell(int32_t row) const;
    std::string_view message(int32_t row) const;
    RowStatus status(int32_t row) const;
    std::string_view reason(int32_t row) const;
    // 0 when the row was never asked about.
    int64_t askedAtMs(int32_t row) const;
    // When a reply last wrote the row's trace cell; 0 when none has.
    int64_t tracedAtMs(int32_t row) const;
    // The time of the newest trace entry; empty without a trace.
    std::string_view latestTraceTime(int32_t row) const;
    // Every trace entry of the row's last answer that carried one, newest first.
    std::vector<TraceEntry> trace(int32_t row) const;
    int32_t traceEntryCount(int32_t row) const;
    // How many rows have `status`.
    int32_t count(RowStatus status) const;

    // --- Writing (a row out of range is ignored: a late write for a replaced list) ---
    void setCompany(int32_t row, std::string_view companyGbk);
    void setAnswer(int32_t row, const RowAnswer& answer);

    // Bytes the rows hold on the heap, for the memory benchmark's accounting.
    size_t heapBytes() const;

private:
    // Texts that repeat across rows, each held once; id 0 is the empty text.
    class SharedTexts {
    public:
        SharedTexts();
        int32_t idOf(std::string_view text);
        std::string_view at(int32_t id) const { return texts_[static_cast<size_t>(id)]; }
        size_t heapBytes() const;

    private:
        std::deque<std::string> texts_;                     // a deque never moves its elements
        std::unordered_map<std::string_view, int32_t> ids_; // views into texts_
    };

    struct Row {
        // The trace cell, the newest entry's time, then each entry's time and description.
        std::unique_ptr<char[]> trace;
        int64_t askedAtMs = 0;
        int64_t tracedAtMs = 0;
        int32_t company = 0, message = 0, reason = 0;
        RowStatus status = RowStatus::NotQueried;
    };
    const Row* rowAt(int32_t row) const;
    Row* rowAt(int32_t row);

    std::shared_ptr<const ListNumbers> numbers_;
    std::vector<Row> rows_;
    SharedTexts companies_, messages_, reasons_;
};

} // namespace app
