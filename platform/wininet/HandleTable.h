#pragma once

// The table behind internet handles. A handle is an opaque non-zero value made of a
// slot index and that slot's generation, so a closed or unknown handle is refused
// rather than reaching a stale object; objects are shared so that a close on one
// thread cannot free what a call on another thread still uses.

#include "InternetObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace wininet {

class HandleTable {
public:
    // A new handle for `object`, opened under `parent` (null for a session); null when the table is full.
    HINTERNET Insert(std::shared_ptr<InternetObject> object, HINTERNET parent);
    // The object of an open handle, or null.
    std::shared_ptr<InternetObject> Find(HINTERNET handle) const;
    // Closes the handle and every handle opened under it; answers the closed objects
    // (empty when the handle was not open) so the caller can cancel them outside the lock.
    std::vector<std::shared_ptr<InternetObject>> Remove(HINTERNET handle);
    // Closes every handle (module unload).
    std::vector<std::shared_ptr<InternetObject>> RemoveAll();

private:
    struct Slot {
        std::shared_ptr<InternetObject> object;
        uint32_t parent = 0;
        uint16_t generation = 0;
    };
    static constexpr size_t kMaxSlots = 0xFFFE;

    // The slot index of an open handle value, or -1.
    long IndexOf(uint32_t value) const;
    void RemoveLocked(uint32_t value, std::vector<std::shared_ptr<InternetObject>>& closed);

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
};

} // namespace wininet
