/*
 * Loads and stores the drag-and-drop object's four acceptance flags as little-endian 32-bit words
 * behind a version word. The reader relies on the ByteReader's failure state, checked once after
 * every field has been read.
 */
#include "units/DragDropObjectData.h"

#include "runtime/LittleEndian.h"
#include "runtime/template/ByteReader.h"

#include <string>

namespace units {
namespace {

constexpr uint32_t kBlockVersion = 1;

} // namespace

rt::ReadResult<DropAcceptance> ReadDragDropObjectBlock(std::span<const std::byte> data) {
    DropAcceptance accept;
    // An empty block loads as all flags false, with no version word needed.
    if (data.empty())
        return accept;
    rt::ByteReader reader(data);
    uint32_t version = 0;
    // A failed version read is not returned here; reader.failed() reports it below.
    if (reader.readU32(version, "drag-and-drop object version") && version > kBlockVersion)
        return rt::ReadResult<DropAcceptance>::Failure("drag-and-drop object version " + std::to_string(version) +
                                                       " is newer than 1");
    // Any nonzero word counts as true.
    for (bool* flag : {&accept.text, &accept.html, &accept.url, &accept.files}) {
        uint32_t word = 0;
        if (reader.readU32(word, "drag-and-drop object flag"))
            *flag = word != 0;
    }
    if (reader.failed())
        return rt::ReadResult<DropAcceptance>::Failure(reader.error());
    return accept;
}

std::vector<std::byte> WriteDragDropObjectBlock(const DropAcceptance& accept) {
    std::vector<std::byte> bytes;
    // Writes version 1, then each flag as 0 or 1, which gives 20 bytes in all.
    rt::AppendLittleEndian(bytes, kBlockVersion);
    for (bool flag : {accept.text, accept.html, accept.url, accept.files})
        rt::AppendLittleEndian(bytes, uint32_t{flag});
    return bytes;
}

} // namespace units
