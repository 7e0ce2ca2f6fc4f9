#pragma once

// The tool's memory: the lists it loaded and the answers its batches got, recorded in the
// history store when there is one, and read back to restore a list, to resume its batch and
// to show a number's whole trace. Opened once at start, from the command line or else the
// `history` setting. Without a store (turned off, or a database the tool cannot use) the
// records go nowhere and the reads find nothing: the tool works as it does without history.
//
// Main thread: the store's own thread does the writing, so a record never waits for the disk.

#include "RowStatus.h"
#include "RowTable.h"

#include "runtime/files/Status.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace history {
class HistoryStore;
}

namespace app {

// Where the history is, as chosen on the command line; nothing chosen: the setting.
struct HistoryChoice {
    std::optional<std::string> location; // --history PATH (UTF-8)
    bool off = false;                    // --no-history
};

// Ok when the chosen history address can be read, else why not (a password in it, for
// one). Checked before a headless run asks or writes anything.
rt::Status CheckHistoryAddress(const HistoryChoice& choice);

// A list read back from the history, with its stored answers.
struct StoredList {
    int64_t listId = 0;
    RowTable rows;
};

class ToolHistory {
public:
    ToolHistory();
    ~ToolHistory();
    ToolHistory(const ToolHistory&) = delete;
    ToolHistory& operator=(const ToolHistory&) = delete;

    // Opens the history; Ok when it is open or off, else why it cannot be used.
    rt::Status open(const HistoryChoice& choice);
    // Commits what is queued and lets the store go.
    void close();
    bool isOpen() const;

    // A list the tool loaded: recorded, and the answers that follow belong to it.
    void recordList(const std::vector<std::string>& sourcesUtf8, const RowTable& rows);
    // The answers that follow belong to this recorded list (a restored one); 0: to none.
    void useList(int64_t listId) { listId_ = listId; }
    int64_t listId() const { return listId_; }
    // A row's answer, as the table holds it now.
    void recordAnswer(const RowTable& rows, int32_t row);

    // This desktop's last recorded list.
    std::optional<StoredList> lastList();
    // The latest stored answered query of each number (GBK), in the order given, for telling
    // what changed since; nothing for a number never answered. One read for a whole batch.
    std::vector<std::pair<size_t, QueryGist>> previousQueries(const std::vector<std::string>& numbersGbk);
    // Every entry stored for the number, each once, newest first.
    std::vector<TraceEntry> trace(std::string_view numberGbk);
    // Why the history stopped working, the first time it is asked (UTF-8).
    std::optional<std::string> takeTrouble();
    // Waits until every record so far is committed.
    void flush();

private:
    std::unique_ptr<history::HistoryStore> store_;
    int64_t listId_ = 0;
};

} // namespace app
