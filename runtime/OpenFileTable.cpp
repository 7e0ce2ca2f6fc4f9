#include "OpenFileTable.h"

#include <unistd.h>

namespace rt {

OpenFileTable::~OpenFileTable() { CloseAll(); }

int32_t OpenFileTable::Register(int fd) {
    std::lock_guard lock(mutex_);
    while (nextNumber_ <= 0 || files_.count(nextNumber_))
        nextNumber_ = nextNumber_ <= 0 ? 1 : nextNumber_ + 1;
    int32_t number = nextNumber_++;
    files_[number] = fd;
    return number;
}

int OpenFileTable::Descriptor(int32_t number) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(number);
    return it == files_.end() ? -1 : it->second;
}

void OpenFileTable::Close(int32_t number) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(number);
    if (it == files_.end())
        return;
    ::close(it->second);
    files_.erase(it);
}

void OpenFileTable::CloseAll() {
    std::lock_guard lock(mutex_);
    for (auto& [number, fd] : files_)
        ::close(fd);
    files_.clear();
}

} // namespace rt
