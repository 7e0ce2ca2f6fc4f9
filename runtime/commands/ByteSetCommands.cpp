// Byte set length, left part, zero-filled byte sets and the byte image of a value.

#include "CommandResults.h"
#include "CoreCommands.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rt::core {
namespace {

// Scalars are handed out as they sit in the value field, which is their little-endian image.
static_assert(std::endian::native == std::endian::little);

bool IsNumberType(uint32_t type) {
    return type == kTypeByte || type == kTypeShort || type == kTypeInteger || type == kTypeLong || type == kTypeFloat ||
           type == kTypeDouble;
}

// Gives the element bytes of a one-dimensional number array as one byte set, in storage order. A
// null block, more than one dimension, or bool, date-time, text or byte-set elements give the
// empty byte set.
void ReturnArrayBytes(Triplet* result, const void* array, uint32_t elementType) {
    if (!array || ArrayDimensions(array) != 1 || !IsNumberType(elementType))
        return ReturnByteSet(result, nullptr, 0);
    // A negative count is taken as zero rather than wrapping to a huge size; for example, three
    // integer elements give 3 × 4 = 12 bytes.
    size_t n = static_cast<size_t>(std::max<int64_t>(ArrayElementCount(array), 0));
    ReturnByteSet(result, ArrayElements(array), n * static_cast<size_t>(ElementSize(elementType)));
}

} // namespace

// A null or omitted byte set reads as length 0.
void ByteSetLength(Triplet* result, int32_t count, const Triplet* args) {
    ReturnInt(result, ByteSetSize(Arg(count, args, 0).pointer()));
}

void ByteSetLeft(Triplet* result, int32_t count, const Triplet* args) {
    const void* block = Arg(count, args, 0).pointer();
    int32_t n = Arg(count, args, 1).asInt();
    // A negative count takes nothing and a count past the end takes the whole set; for example, n
    // = 10 on a 4-byte set takes 4.
    size_t take = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), static_cast<size_t>(ByteSetSize(block)));
    ReturnByteSet(result, ByteSetData(block), take);
}

void ZeroByteSet(Triplet* result, int32_t count, const Triplet* args) {
    int32_t n = Arg(count, args, 0).asInt();
    *result = Triplet::ByteSet(nullptr);
    // Zero or negative sizes keep the null block, which is the empty byte set.
    if (n <= 0)
        return;
    // The block holds the 8-byte header (1, n) and then n bytes, so n = 5 needs a 13-byte block.
    auto* block = static_cast<char*>(AllocMemory(static_cast<size_t>(n) + 8));
    StoreWord(block, 1);
    StoreWord(block + 4, n);
    std::memset(block + 8, 0, static_cast<size_t>(n));
    result->value = reinterpret_cast<uintptr_t>(block);
}

void ToByteSet(Triplet* result, int32_t count, const Triplet* args) {
    Triplet value = Arg(count, args, 0);
    // The text's bytes go without their terminating NUL, and a null text gives the empty byte set.
    if (value.type == kTypeText) {
        std::string_view text = value.text();
        return ReturnByteSet(result, text.data(), text.size());
    }
    if (value.type == kTypeByteSet)
        return ReturnByteSet(result, ByteSetData(value.pointer()), static_cast<size_t>(ByteSetSize(value.pointer())));
    if (IsArrayType(value.type))
        return ReturnArrayBytes(result, value.pointer(), ElementType(value.type));
    // Numbers, booleans and date-times give their machine image; other types: empty.
    bool scalar = IsNumberType(value.type) || value.type == kTypeBool || value.type == kTypeDateTime;
    // The leading bytes of the value field are the scalar's little-endian image, so Short 0x1234
    // gives 34 12, a bool gives 4 bytes and a double gives 8.
    ReturnByteSet(result, &value.value, scalar ? static_cast<size_t>(ElementSize(value.type)) : 0);
}

} // namespace rt::core
