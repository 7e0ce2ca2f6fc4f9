#pragma once

// A workbook's texts, each kept once: the shared string table of both file
// formats. Cells refer to a text by number. Texts live NUL-terminated in large
// blocks, so a hundred thousand rows of texts cost their bytes and a few bytes
// of bookkeeping each, and writers can hand them out as C strings.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace office::engine {

class StringTable {
public:
    // The number of the text, added when it is new. A text is shorter than 1 MiB
    // (cells hold at most 32,767 UTF-16 units).
    uint32_t intern(std::string_view text);

    std::string_view operator[](uint32_t id) const;
    const char* c_str(uint32_t id) const;
    size_t size() const { return spans_.size(); }

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;
    static constexpr int kLengthBits = 20;

    uint32_t find(std::string_view text, uint64_t hash, size_t& slot) const;
    void grow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = kBlockSize;
    // Per text: (offset << kLengthBits) | length, the offset counting blocks of kBlockSize.
    std::vector<uint64_t> spans_;
    // Open addressing: (hash high half << 32) | (number + 1); 0 is a free slot.
    std::vector<uint64_t> slots_;
};

} // namespace office::engine
