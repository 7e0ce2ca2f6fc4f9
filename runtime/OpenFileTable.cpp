/*
 * Keeps the open files behind their numbers in a map guarded by one mutex. Close, CloseAll and the
 * destructor all work by erasing entries.
 */
#include "OpenFileTable.h"

#include <cstdint>

namespace rt {

OpenFileTable::~OpenFileTable() { CloseAll(); }

int32_t OpenFileTable::Register(core::SharedFile file) {
    std::lock_guard lock(mutex_);
    // Numbers count up from 1 and wrap past the largest back to 1, skipping numbers in use.
    auto following = [](int32_t n) { return n == INT32_MAX ? 1 : n + 1; };
    // Example: when nextNumber_ is INT32_MAX, that number is handed out and the next search starts
    // at 1.
    while (files_.count(nextNumber_))
        nextNumber_ = following(nextNumber_);
    int32_t number = nextNumber_;
    nextNumber_ = following(number);
    files_.emplace(number, std::move(file));
    return number;
}

bool OpenFileTable::WithDescriptor(int32_t number, const std::function<void(int fd)>& use) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(number);
    if (it == files_.end())
        return false;
    // use runs while the table's lock is held, so it must not call back into the table.
    use(it->second.fd());
    return true;
}

void OpenFileTable::Close(int32_t number) {
    std::lock_guard lock(mutex_);
    files_.erase(number);
}

void OpenFileTable::CloseAll() {
    std::lock_guard lock(mutex_);
    files_.clear();
}

} // namespace rt
