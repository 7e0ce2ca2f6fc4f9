#pragma once

// Support-library records: one per library, in the program's library table.
// The fields keep the classic record order; addresses are native pointers.

#include "Value.h"

#include <cstdint>

namespace rt {

struct DataTypeDescriptor; // see DataTypeDescriptor.h

using LibraryNotifyFn = intptr_t (*)(int32_t code, intptr_t param1, intptr_t param2);
using RuntimeNotifyFn = intptr_t (*)(int32_t request, intptr_t param1, intptr_t param2);

constexpr uint32_t kLibrarySignature = 0x01312D65;

// LibraryNotify codes sent by the runtime.
constexpr int32_t kNotifyStart = 1;    // param1: the RuntimeNotify entry
constexpr int32_t kNotifyShutdown = 6; // param1: the library's state word

struct LibraryRecord {
    uint32_t signature = kLibrarySignature;
    const char* identifier = nullptr;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t buildNumber = 0;
    int32_t versionPairs[4] = {3, 7, 3, 7};
    const char* displayName = nullptr;
    int32_t one = 1;
    int32_t zero = 0;
    uint32_t stateFlags = 0;
    int32_t reserved1[8] = {};
    int32_t dataTypeCount = 0;
    const DataTypeDescriptor* dataTypes = nullptr;
    int32_t reserved2[2] = {};
    int32_t commandCount = 0;
    const CommandEntry* commands = nullptr;
    LibraryNotifyFn notify = nullptr;
};

// What the program's six libraries declare: names, versions, state flags and counts.
struct LibraryInfo {
    const char* identifier;
    const char* displayName; // GBK
    int32_t majorVersion, minorVersion, buildNumber;
    uint32_t stateFlags;
    int32_t dataTypeCount;
    int32_t commandCount;
};

constexpr int32_t kLibraryCount = 6;
// Library indices as passed to CallLibraryCommand (0-based).
constexpr int32_t kCoreLibraryIndex = 0;
constexpr int32_t kListViewLibraryIndex = 1;
constexpr int32_t kDragDropLibraryIndex = 2;
constexpr int32_t kSpecialLibraryIndex = 3;
constexpr int32_t kExcelLibraryIndex = 4;
constexpr int32_t kDataLibraryIndex = 5;

extern const LibraryInfo kLibraryInfo[kLibraryCount];

// A record filled from its info, with the library's descriptors, commands and notify entry.
LibraryRecord MakeLibraryRecord(const LibraryInfo& info, const DataTypeDescriptor* dataTypes,
                                const CommandEntry* commands, LibraryNotifyFn notify);

} // namespace rt
