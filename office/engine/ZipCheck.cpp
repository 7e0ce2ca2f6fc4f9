#include "ZipCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

namespace office::engine {
namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirectorySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndSize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr size_t kHeadKept = 512;
constexpr size_t kTailKept = 256;

// Little-endian fields of the archive, bounds-checked by the caller through has().
class Bytes {
public:
    explicit Bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    size_t size() const { return bytes_.size(); }
    bool has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    uint32_t u16(size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    const uint8_t* at(size_t offset) const { return bytes_.data() + offset; }

private:
    std::vector<uint8_t> bytes_;
};

// What inflating an entry gave: its CRC, length, first and last bytes.
struct Content {
    bool ok = false;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t length = 0;
    std::string head;
    std::string tail;

    void add(const uint8_t* data, size_t n) {
        crc = crc32(crc, data, static_cast<uInt>(n));
        length += n;
        if (head.size() < kHeadKept)
            head.append(reinterpret_cast<const char*>(data), std::min(n, kHeadKept - head.size()));
        tail.append(reinterpret_cast<const char*>(data), n);
        if (tail.size() > kTailKept)
            tail.erase(0, tail.size() - kTailKept);
    }
};

Content Inflate(const uint8_t* data, size_t size, uint16_t method) {
    Content content;
    if (method == kStored) {
        content.add(data, size);
        content.ok = true;
        return content;
    }
    if (method != kDeflated)
        return content;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return content;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> buffer(1 << 16);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        content.add(buffer.data(), buffer.size() - stream.avail_out);
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the data ended before the deflate stream did
    }
    content.ok = result == Z_STREAM_END;
    inflateEnd(&stream);
    return content;
}

// Whether an XML document ends with the closing tag of its root element.
bool XmlIsWhole(const Content& content) {
    std::string_view head = content.head;
    size_t open = 0;
    while ((open = head.find('<', open)) != std::string_view::npos && open + 1 < head.size() &&
           (head[open + 1] == '?' || head[open + 1] == '!'))
        ++open;
    if (open == std::string_view::npos)
        return false;
    size_t nameEnd = head.find_first_of(" \t\r\n/>", open + 1);
    if (nameEnd == std::string_view::npos)
        return false;
    std::string closing = "</" + std::string(head.substr(open + 1, nameEnd - open - 1)) + ">";
    std::string_view tail = content.tail;
    while (!tail.empty() && std::string_view(" \t\r\n").find(tail.back()) != std::string_view::npos)
        tail.remove_suffix(1);
    if (tail.ends_with(closing))
        return true;
    // A root element that closes itself: the whole document is in the head.
    return content.length <= kHeadKept && tail.ends_with("/>") && head.find('>', open) + 1 == tail.size();
}

} // namespace

Status VerifyXlsxArchive(const std::string& path, const std::string& target) {
    auto broken = [&](const std::string& why) {
        return Status::Error("cannot write " + target + ": the file came out incomplete (" + why + ")");
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return broken("it cannot be read back");
    Bytes zip(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    if (zip.size() < kEndSize || zip.u32(zip.size() - kEndSize) != kEndSignature)
        return broken("no end record");
    size_t end = zip.size() - kEndSize;
    uint32_t entries = zip.u16(end + 10);
    uint32_t directorySize = zip.u32(end + 12);
    uint32_t directoryOffset = zip.u32(end + 16);
    if (size_t(directoryOffset) + directorySize != end)
        return broken("the central directory does not end where the end record starts");

    size_t at = directoryOffset;
    for (uint32_t i = 0; i < entries; ++i) {
        if (!zip.has(at, kDirectoryEntrySize) || zip.u32(at) != kDirectorySignature)
            return broken("a damaged central directory");
        uint16_t method = static_cast<uint16_t>(zip.u16(at + 10));
        uint32_t crc = zip.u32(at + 16);
        uint32_t compressed = zip.u32(at + 20);
        uint32_t uncompressed = zip.u32(at + 24);
        uint32_t nameLength = zip.u16(at + 28);
        size_t next = at + kDirectoryEntrySize + nameLength + zip.u16(at + 30) + zip.u16(at + 32);
        if (!zip.has(at + kDirectoryEntrySize, nameLength))
            return broken("a damaged central directory");
        std::string name(reinterpret_cast<const char*>(zip.at(at + kDirectoryEntrySize)), nameLength);
        uint32_t local = zip.u32(at + 42);
        if (!zip.has(local, kLocalHeaderSize) || zip.u32(local) != kLocalSignature)
            return broken("the part " + name + " is missing");
        size_t dataStart = local + kLocalHeaderSize + zip.u16(local + 26) + zip.u16(local + 28);
        if (dataStart + compressed > directoryOffset)
            return broken("the part " + name + " runs past the central directory");

        Content content = Inflate(zip.at(dataStart), compressed, method);
        if (!content.ok || content.crc != crc || content.length != uncompressed)
            return broken("the part " + name + " is damaged");
        if ((name.ends_with(".xml") || name.ends_with(".rels")) && !XmlIsWhole(content))
            return broken("the part " + name + " is cut short");
        at = next;
    }
    if (at != end)
        return broken("the central directory has a different size");
    return Status::Ok();
}

} // namespace office::engine
