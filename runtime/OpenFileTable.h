#pragma once

// The runtime's table of open files behind file numbers. Number 0 never names a
// file, and a closed number is never accepted again until it is handed out anew.

#include <cstdint>
#include <map>
#include <mutex>

namespace rt {

class OpenFileTable {
public:
    OpenFileTable() = default;
    OpenFileTable(const OpenFileTable&) = delete;
    OpenFileTable& operator=(const OpenFileTable&) = delete;
    ~OpenFileTable();

    // Registers an open descriptor and answers its new file number.
    int32_t Register(int fd);
    // The descriptor of a file number, or -1 when the number is not registered.
    int Descriptor(int32_t number) const;
    // Closes and unregisters; an unknown number is ignored.
    void Close(int32_t number);
    void CloseAll();

private:
    mutable std::mutex mutex_;
    std::map<int32_t, int> files_;
    int32_t nextNumber_ = 1;
};

} // namespace rt
