/*
 * Interns strings. Each distinct text is copied once, with a terminating NUL, into fixed-size
 * blocks that never move, and it gets the next sequential id. spans_ maps an id to a packed global
 * offset and length. slots_ is an open-addressing hash table whose nonzero entries pack the hash's
 * upper 32 bits with id + 1, so zero marks an empty slot. intern grows the table before probing,
 * which keeps it at most half full.
 */
#include "StringTable.h"

#include <cassert>
#include <cstring>
#include <functional>

namespace office::engine {
namespace {

constexpr uint32_t kNotFound = UINT32_MAX;

uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
// Storing the tag lets probing skip most string comparisons.
uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

} // namespace

std::string_view StringTable::operator[](uint32_t id) const {
    uint64_t span = spans_[id];
    uint64_t offset = span >> kLengthBits;
    // The global offset divided by kBlockSize picks the block, and the remainder is the position
    // inside it.
    size_t length = span & ((uint64_t(1) << kLengthBits) - 1);
    return {blocks_[offset / kBlockSize].get() + offset % kBlockSize, length};
}

const char* StringTable::c_str(uint32_t id) const { return (*this)[id].data(); }

uint32_t StringTable::find(std::string_view text, uint64_t hash, size_t& slot) const {
    size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        uint64_t entry = slots_[slot];
        if (entry == 0)
            return kNotFound;
        // Ids are stored plus one, so that id 0 is not mistaken for an empty slot.
        auto id = static_cast<uint32_t>(entry & 0xFFFFFFFF) - 1;
        if (static_cast<uint32_t>(entry >> 32) == Tag(hash) && (*this)[id] == text)
            return id;
    }
}

void StringTable::grow() {
    std::vector<uint64_t> old = std::move(slots_);
    // The table size starts at 1024 and doubles, so it is always a power of two and masking can
    // replace modulo.
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    for (uint64_t entry : old) {
        if (entry == 0)
            continue;
        auto id = static_cast<uint32_t>(entry & 0xFFFFFFFF) - 1;
        // The full hash is not stored, so it is recomputed from the stored text.
        size_t slot = HashOf((*this)[id]) & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = entry;
    }
}

uint32_t StringTable::intern(std::string_view text) {
    assert(text.size() < kBlockSize);
    // Growing comes before find because growing moves entries and would make a slot that was
    // already found invalid. The first call grows an empty table to 1024 slots.
    if ((spans_.size() + 1) * 2 > slots_.size())
        grow();
    uint64_t hash = HashOf(text);
    size_t slot;
    uint32_t found = find(text, hash, slot);
    if (found != kNotFound)
        return found;

    // A string never straddles two blocks. The extra byte is the NUL that lets c_str return a
    // pointer straight into the block.
    if (blockUsed_ + text.size() + 1 > kBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    // The offset counts across all blocks, so the block index can be recovered by dividing by
    // kBlockSize.
    uint64_t offset = (blocks_.size() - 1) * kBlockSize + blockUsed_;
    blockUsed_ += text.size() + 1;

    auto id = static_cast<uint32_t>(spans_.size());
    spans_.push_back((offset << kLengthBits) | text.size());
    slots_[slot] = (uint64_t(Tag(hash)) << 32) | (uint64_t(id) + 1);
    return id;
}

} // namespace office::engine
