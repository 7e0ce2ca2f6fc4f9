#pragma once

// The compound file that holds the 97-2003 binary workbook: a small file
// system of 512-byte sectors (version 3). A sector allocation table (FAT)
// chains each stream's sectors; its own sectors are listed in the header and,
// past 109 of them (about 7 MB of file), in DIFAT sectors. Streams shorter than
// 4096 bytes live in the mini stream, in 64-byte sectors chained by the mini
// FAT, as the format requires. The directory holds the Root Entry and one
// entry per stream, the streams forming a red-black tree below the root.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace office::engine {

struct CompoundStream {
    std::u16string name; // at most 31 characters
    std::span<const uint8_t> data;
};

std::vector<uint8_t> BuildCompoundFile(std::span<const CompoundStream> streams);

} // namespace office::engine
