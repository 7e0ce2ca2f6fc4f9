#pragma once

// The runtime's table of open files behind file numbers. Number 0 never names a
// file, and a closed number is never accepted again until it is handed out anew.
// The file commands use it from the window's thread; a lock keeps it whole anyway.

#include "runtime/commands/SharedFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace rt {

class OpenFileTable {
public:
    OpenFileTable() = default;
    OpenFileTable(const OpenFileTable&) = delete;
    OpenFileTable& operator=(const OpenFileTable&) = delete;
    ~OpenFileTable();

    // Takes an open file over and answers its new file number (never 0).
    int32_t Register(core::SharedFile file);
    // Runs `use` with the descriptor of a registered number, under the table's lock;
    // false (without running it) when the number is not registered.
    bool WithDescriptor(int32_t number, const std::function<void(int fd)>& use) const;
    // Closes and unregisters; an unknown number is ignored.
    void Close(int32_t number);
    void CloseAll();

private:
    mutable std::mutex mutex_;
    std::map<int32_t, core::SharedFile> files_;
    int32_t nextNumber_ = 1;
};

} // namespace rt
