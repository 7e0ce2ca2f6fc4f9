/*
 * Hands out 32-bit handle values that pack a slot index plus one in the low 16 bits and the slot's
 * generation above it. Insert reuses freed slots first and bumps the generation, so an older value
 * for that slot stops matching. Removal also closes every handle recorded under the removed value
 * and returns the objects, so they outlive the lock.
 */
#include "HandleTable.h"

namespace wininet {

namespace {

// Values stay below 2^31 so that callers keeping handles in 32-bit integers see them positive.
constexpr uint32_t kGenerationLimit = 0x7FFF;

uint32_t ValueOf(HINTERNET handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
HINTERNET HandleOf(uint32_t value) { return reinterpret_cast<HINTERNET>(static_cast<uintptr_t>(value)); }
// Index 0 with generation 1 gives 0x00010001; the plus one keeps every value non-zero, so a null
// handle never decodes to a slot.
uint32_t MakeValue(size_t index, uint16_t generation) {
    return (static_cast<uint32_t>(generation) << 16) | static_cast<uint32_t>(index + 1);
}

} // namespace

HINTERNET HandleTable::Insert(std::shared_ptr<InternetObject> object, HINTERNET parent) {
    std::lock_guard lock(mutex_);
    size_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // At most 0xFFFE slots keeps index plus one within the low 16 bits.
        if (slots_.size() >= kMaxSlots)
            return nullptr;
        index = slots_.size();
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    // The generation runs from 1 to 0x7FFF and wraps back to 1 (0x7FFF % 0x7FFF + 1 = 1), so bit
    // 31 stays clear and the generation is never 0.
    slot.generation = static_cast<uint16_t>(slot.generation % kGenerationLimit + 1);
    slot.object = std::move(object);
    slot.parent = ValueOf(parent);
    return HandleOf(MakeValue(index, slot.generation));
}

long HandleTable::IndexOf(uint32_t value) const {
    uint32_t index = (value & 0xFFFF) - 1;
    auto generation = static_cast<uint16_t>(value >> 16);
    // A zero low half or a set bit 31 can come from no Insert, so such values are refused.
    if ((value & 0xFFFF) == 0 || index >= slots_.size() || (value >> 31) != 0)
        return -1;
    const Slot& slot = slots_[index];
    return slot.object && slot.generation == generation ? static_cast<long>(index) : -1;
}

std::shared_ptr<InternetObject> HandleTable::Find(HINTERNET handle) const {
    uintptr_t raw = reinterpret_cast<uintptr_t>(handle);
    if (raw > UINT32_MAX)
        return nullptr;
    std::lock_guard lock(mutex_);
    long index = IndexOf(static_cast<uint32_t>(raw));
    return index < 0 ? nullptr : slots_[static_cast<size_t>(index)].object;
}

void HandleTable::RemoveLocked(uint32_t value, std::vector<std::shared_ptr<InternetObject>>& closed) {
    long index = IndexOf(value);
    if (index < 0)
        return;
    Slot& slot = slots_[static_cast<size_t>(index)];
    closed.push_back(std::move(slot.object));
    slot.object.reset();
    slot.parent = 0;
    freeSlots_.push_back(static_cast<uint32_t>(index));
    // Handles opened under this one go with it, as the tree of internet handles does.
    for (size_t i = 0; i < slots_.size(); ++i) {
        // Each removed child rescans the whole table for its own children, so a tree of any depth
        // goes in one call.
        if (slots_[i].object && slots_[i].parent == value)
            RemoveLocked(MakeValue(i, slots_[i].generation), closed);
    }
}

std::vector<std::shared_ptr<InternetObject>> HandleTable::Remove(HINTERNET handle) {
    std::vector<std::shared_ptr<InternetObject>> closed;
    uintptr_t raw = reinterpret_cast<uintptr_t>(handle);
    if (raw > UINT32_MAX)
        return closed;
    std::lock_guard lock(mutex_);
    RemoveLocked(static_cast<uint32_t>(raw), closed);
    return closed;
}

std::vector<std::shared_ptr<InternetObject>> HandleTable::RemoveAll() {
    std::vector<std::shared_ptr<InternetObject>> closed;
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_) {
        if (slot.object)
            closed.push_back(std::move(slot.object));
        slot.object.reset();
    }
    slots_.clear();
    freeSlots_.clear();
    return closed;
}

} // namespace wininet
