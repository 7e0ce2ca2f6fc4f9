#pragma once

// The value model.
//
// Every value that crosses a gate travels as a triplet: an 8-byte value field
// followed by a 32-bit data type id. The value field keeps the classic two-word
// layout (low word in bits 0-31, high word in bits 32-63), so a unit reference is
// (window id, unit id); where a word once held an address, the whole 8-byte field
// holds the native pointer.
//
// Heap values (all blocks come from AllocMemory and are released with FreeMemory):
//   Text     NUL-terminated GBK bytes; a null pointer is the empty text.
//   ByteSet  int32 1, int32 byte count n, then n bytes; a null pointer is the empty byte set.
//   Array    int32 dimension count d (>= 1), d int32 sizes, then the elements in row-major
//            order. Text and byte-set elements are pointers (8 bytes) and are owned by the array.
// Header words are read and written with memcpy, so elements need no particular alignment.

#include <bit>
#include <cstdint>
#include <cstring>

namespace rt {

// Base data types carry bit 31; library types are (library number << 16) | type number.
enum DataTypeId : uint32_t {
    kNoType = 0,
    kTypeByte = 0x80000101,
    kTypeShort = 0x80000201,
    kTypeInteger = 0x80000301,
    kTypeLong = 0x80000401,
    kTypeFloat = 0x80000501,
    kTypeDouble = 0x80000601,
    kTypeBool = 0x80000002,
    kTypeDateTime = 0x80000003,
    kTypeText = 0x80000004,
    kTypeByteSet = 0x80000005,
    kTypeSubPointer = 0x80000006,
    kTypeTwoWord = 0x80000008,
};

constexpr uint32_t kArrayFlag = 0x20000000;
constexpr uint32_t kArrayMask = 0xDFFFFFFF;

constexpr uint32_t LibraryTypeId(uint32_t libraryNumber, uint32_t typeNumber) {
    return (libraryNumber << 16) | typeNumber;
}
constexpr bool IsBaseType(uint32_t type) { return (type & 0x80000000u) != 0; }
constexpr bool IsArrayType(uint32_t type) { return (type & kArrayFlag) != 0; }
constexpr uint32_t ElementType(uint32_t type) { return type & kArrayMask; }

// The core library's window and menu, the two types the runtime itself loads from a
// template. Every other unit type's id lives with the library that defines it.
constexpr uint32_t kTypeWindow = LibraryTypeId(1, 1);
constexpr uint32_t kTypeMenu = LibraryTypeId(1, 3);

// Unit ids: the top four bits give the class, bits 24-27 are 6. A window's own record
// always has this id; the window ids themselves are the program's.
constexpr uint32_t kWindowRecordId = 0x06010000;
constexpr bool IsMenuItemId(uint32_t id) {
    return (id & 0xF0000000u) == 0x20000000u && (id & 0x0F000000u) == 0x06000000u;
}

struct Triplet {
    uint64_t value = 0;
    uint32_t type = kNoType;

    bool given() const { return type != kNoType; }
    uint32_t low() const { return static_cast<uint32_t>(value); }
    uint32_t high() const { return static_cast<uint32_t>(value >> 32); }
    int32_t asInt() const { return static_cast<int32_t>(low()); }
    int64_t asLong() const { return static_cast<int64_t>(value); }
    bool asBool() const { return low() != 0; }
    float asFloat() const { return std::bit_cast<float>(low()); }
    double asDouble() const { return std::bit_cast<double>(value); }
    void* pointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
    const char* text() const { return value ? static_cast<const char*>(pointer()) : ""; }

    static Triplet Omitted() { return {}; }
    static Triplet Of(uint64_t v, uint32_t t) { return {v, t}; }
    static Triplet Int(int32_t v) { return {static_cast<uint32_t>(v), kTypeInteger}; }
    static Triplet Short(int16_t v) { return {static_cast<uint16_t>(v), kTypeShort}; }
    static Triplet Byte(uint8_t v) { return {v, kTypeByte}; }
    static Triplet Long(int64_t v) { return {static_cast<uint64_t>(v), kTypeLong}; }
    static Triplet Bool(bool v) { return {v ? 1u : 0u, kTypeBool}; }
    static Triplet Float(float v) { return {std::bit_cast<uint32_t>(v), kTypeFloat}; }
    static Triplet Double(double v) { return {std::bit_cast<uint64_t>(v), kTypeDouble}; }
    static Triplet DateTime(double v) { return {std::bit_cast<uint64_t>(v), kTypeDateTime}; }
    static Triplet Pointer(const void* p, uint32_t t) { return {reinterpret_cast<uintptr_t>(p), t}; }
    static Triplet Text(const char* p) { return Pointer(p, kTypeText); }
    static Triplet ByteSet(const void* p) { return Pointer(p, kTypeByteSet); }
    static Triplet Unit(uint32_t windowId, uint32_t unitId, uint32_t type) {
        return {static_cast<uint64_t>(unitId) << 32 | windowId, type};
    }
};
static_assert(sizeof(Triplet) == 16);

// Command entries: command(result, count, first triplet). The gate zeroes the result first.
using CommandEntry = void (*)(Triplet* result, int32_t count, const Triplet* args);

// The argument at index i, or the omitted triplet when the caller passed fewer.
inline Triplet Arg(int32_t count, const Triplet* args, int32_t i) { return i < count ? args[i] : Triplet{}; }

// --- Heap block layouts -----------------------------------------------------

inline int32_t LoadWord(const void* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreWord(void* p, int32_t v) { std::memcpy(p, &v, 4); }

// Byte set block: (1, n, bytes).
inline int32_t ByteSetSize(const void* block) { return block ? LoadWord(static_cast<const char*>(block) + 4) : 0; }
inline const uint8_t* ByteSetData(const void* block) {
    return block ? static_cast<const uint8_t*>(block) + 8 : nullptr;
}

// Array block: (d, sizes..., elements).
inline int32_t ArrayDimensions(const void* block) { return LoadWord(block); }
inline int32_t ArrayHeaderSize(const void* block) { return 4 + 4 * ArrayDimensions(block); }
inline int64_t ArrayElementCount(const void* block) {
    int32_t d = ArrayDimensions(block);
    int64_t n = 1;
    for (int32_t i = 0; i < d; ++i)
        n *= LoadWord(static_cast<const char*>(block) + 4 + 4 * i);
    return n;
}
inline char* ArrayElements(void* block) { return static_cast<char*>(block) + ArrayHeaderSize(block); }
inline const char* ArrayElements(const void* block) { return static_cast<const char*>(block) + ArrayHeaderSize(block); }
inline void* ArrayPointerAt(const void* block, int64_t index) {
    void* p;
    std::memcpy(&p, ArrayElements(block) + index * static_cast<int64_t>(sizeof(void*)), sizeof p);
    return p;
}
inline void ArraySetPointerAt(void* block, int64_t index, void* p) {
    std::memcpy(ArrayElements(block) + index * static_cast<int64_t>(sizeof(void*)), &p, sizeof p);
}

// Natural element size of a base type inside an array (0 for types that are not array elements).
constexpr int32_t ElementSize(uint32_t elementType) {
    switch (elementType) {
    case kTypeByte:
        return 1;
    case kTypeShort:
        return 2;
    case kTypeInteger:
    case kTypeFloat:
    case kTypeBool:
        return 4;
    case kTypeLong:
    case kTypeDouble:
    case kTypeDateTime:
    case kTypeTwoWord:
        return 8;
    case kTypeText:
    case kTypeByteSet:
    case kTypeSubPointer:
        return sizeof(void*);
    default:
        return 0;
    }
}

} // namespace rt
