/*
 * Keeps the handle-to-thread map behind one mutex. Add hands out increasing handle numbers, Find
 * answers a shared copy so a record outlives a concurrent Remove, and Remove drops only the
 * table's reference.
 */
#include "ThreadTable.h"

namespace kernel32 {

ThreadTable& ThreadTable::Instance() {
    static ThreadTable* table = new ThreadTable;
    return *table;
}

HANDLE ThreadTable::Add(std::shared_ptr<ThreadRecord> record) {
    std::lock_guard lock(mutex_);
    uintptr_t number = nextHandle_++;
    if (nextHandle_ == 0) // after 2^64 handles; 0 is never a handle
        nextHandle_ = 1;
    handles_.emplace(number, std::move(record));
    return reinterpret_cast<HANDLE>(number);
}

std::shared_ptr<ThreadRecord> ThreadTable::Find(HANDLE handle) const {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
    return it == handles_.end() ? nullptr : it->second;
}

bool ThreadTable::Remove(HANDLE handle) {
    std::lock_guard lock(mutex_);
    return handles_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
}

} // namespace kernel32
