#include "ZipCheck.h"

#include "runtime/files/ZipHandles.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace office::engine {
namespace {

constexpr size_t kHeadKept = 512;
constexpr size_t kTailKept = 256;

// What reading an entry gave: its length, first and last bytes. libzip checks the CRC
// as the entry's last bytes are read, and fails the read on a mismatch.
struct Content {
    bool ok = false;
    uint64_t length = 0;
    std::string head;
    std::string tail;

    void add(const char* data, size_t n) {
        length += n;
        if (head.size() < kHeadKept)
            head.append(data, std::min(n, kHeadKept - head.size()));
        tail.append(data, n);
        if (tail.size() > kTailKept)
            tail.erase(0, tail.size() - kTailKept);
    }
};

Content Read(zip_t* archive, zip_uint64_t index) {
    Content content;
    rt::ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return content;
    std::vector<char> buffer(1 << 16);
    zip_int64_t n = 0;
    while ((n = zip_fread(entry.get(), buffer.data(), buffer.size())) > 0)
        content.add(buffer.data(), static_cast<size_t>(n));
    content.ok = n == 0;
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
    // The consistency check holds every local header against its central directory entry.
    int openError = 0;
    rt::ZipArchive archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        std::string why = std::string("not a whole archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return broken(why);
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t info;
        if (zip_stat_index(archive.get(), index, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME) ||
            !(info.valid & ZIP_STAT_SIZE))
            return broken("a damaged central directory");
        const std::string name = info.name;
        Content content = Read(archive.get(), index);
        if (!content.ok || content.length != info.size)
            return broken("the part " + name + " is damaged");
        if ((name.ends_with(".xml") || name.ends_with(".rels")) && !XmlIsWhole(content))
            return broken("the part " + name + " is cut short");
    }
    return Status::Ok();
}

} // namespace office::engine
