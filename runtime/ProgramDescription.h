#pragma once

// The program description block: the fixed record of the compiled program that
// InitRuntime reads once. Addresses are native pointers, in the classic order.

#include "LibraryRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace rt {

// An event handler receives the event's argument words in order and answers its
// result, or nothing when it returns no result.
using EventHandler = std::optional<int64_t> (*)(std::span<const uint64_t> args);

struct ProgramDescription {
    uint32_t formatWord = 3;
    uint32_t reserved = 0;
    uint32_t buildWord = 0x1FE6C;
    // Handler offsets in the window template index this table.
    const EventHandler* handlers = nullptr;
    uint32_t handlerCount = 0;
    const std::byte* constantBlock = nullptr;
    uint32_t constantBlockSize = 0;
    const std::byte* templateData = nullptr;
    uint32_t templateSize = 0;
    uint32_t libraryCount = 0;
    const LibraryRecord* const* libraries = nullptr;
    uint32_t dllCommandCount = 0;
    const char* const* dllLibraryNames = nullptr;
    const char* const* dllExportNames = nullptr;
};

} // namespace rt
