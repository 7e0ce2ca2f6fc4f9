#pragma once

// What the store queues for its thread to commit.

#include "HistoryStore.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace history {

struct ListWrite {
    int64_t listId = 0;
    std::string desktop;
    int64_t loadedAtMs = 0;
    std::vector<std::string> sources;    // UTF-8
    std::vector<std::string> numbers;    // GBK
    std::vector<int32_t> unsendableRows; // ascending
};

struct QueryWrite {
    int64_t listId = 0;
    int32_t row = 0;
    std::string number; // GBK
    QueryResult result;
    std::vector<TraceEntry> entries;
};

using PendingWrite = std::variant<ListWrite, QueryWrite>;

} // namespace history
