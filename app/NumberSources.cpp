/*
 * Turns a list of files into tracking numbers (GBK), one file at a time through ReadOne. A
 * directory, an unopenable, empty or binary-looking file is refused with a UTF-8 reason. A head
 * carrying one of the two spreadsheet signatures goes to the xlsx or xls reader, a .csv name goes
 * through ParseCsv, and any other text splits into lines. ReadNumberFiles joins the files in order
 * and stops at the first refusal.
 */
#include "NumberSources.h"

#include "CsvTable.h"
#include "NumberColumn.h"
#include "NumberFile.h"
#include "ToolTexts.h"

#include "readers/XlsReader.h"
#include "readers/XlsxReader.h"
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace app {
namespace {

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// What a stream (a pipe, standard input) may bring at most.
constexpr size_t kMaxStreamBytes = 64u << 20;
constexpr size_t kHeadBytes = 4096;

// Closes the descriptor on every return path of ReadOne; a negative fd means nothing was opened,
// and copying is deleted so it is closed once.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The file's path for the file system (UTF-8) from a runtime text.
std::string SystemPath(const std::string& path) {
    return rt::GbkToUtf8(path);
}

std::string NameOf(const std::string& systemPath) {
    std::string name = std::filesystem::path(systemPath).filename().string();
    // A path with no file-name part falls back to the whole path, so a refusal never names an
    // empty file.
    return name.empty() ? systemPath : name;
}

std::string OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "找不到文件";
    case EACCES:
    case EPERM:
        return "没有读取权限";
    default:
        return std::string("无法读取：") + std::strerror(error);
    }
}

// Up to `limit` bytes from the descriptor (all of a stream); nothing on a read error.
std::optional<std::string> ReadUpTo(int fd, size_t limit) {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        // Each read asks for no more than what remains under the limit, so with limit 4096 a
        // 10000-byte file stops after exactly 4096 bytes.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

bool EndsWithCsv(const std::string& systemPath) {
    std::string extension = std::filesystem::path(systemPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// The lines of a text file, as the designed drop splits them (GBK).
std::vector<std::string> TextLines(std::string_view bytes) {
    std::string normalised = NormaliseNumberFile(bytes);
    rt::ByteSet normalisedBytes = rt::ByteSet::Copy(normalised);
    rt::Text text = rt::call::ToText(rt::Triplet::ByteSet(normalisedBytes.get()));
    rt::TextArray lines = rt::call::SplitText(text, ToolTextGbk(ToolText::LineBreak));
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<size_t>(lines.size()));
    for (int64_t i = 0; i < lines.size(); ++i)
        numbers.emplace_back(lines[i]);
    return numbers;
}

std::vector<std::string> ToGbk(std::vector<std::string> cellsUtf8) {
    for (std::string& cell : cellsUtf8)
        cell = rt::Utf8ToGbk(cell);
    return cellsUtf8;
}

// One file's numbers, or the reason it is refused (UTF-8).
struct FileNumbers {
    std::vector<std::string> numbers;
    std::string refusal;
};

// A reader error passes its message through as the refusal; a table whose number column yields no
// cells is refused; otherwise the UTF-8 cells are converted to GBK.
FileNumbers FromTable(const readers::TableResult& table) {
    if (!table)
        return {{}, table.error()};
    std::vector<std::string> cells = NumberColumnCells(table.value());
    if (cells.empty())
        return {{}, "表格里没有单号"};
    return {ToGbk(std::move(cells)), {}};
}

FileNumbers ReadOne(const std::string& path) {
    const std::string systemPath = SystemPath(path);
    std::error_code ec;
    if (std::filesystem::is_directory(systemPath, ec))
        return {{}, "这是文件夹，不是单号文件"};
    Descriptor file(::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return {{}, OpenFailure(errno)};
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return {{}, OpenFailure(errno)};
    const bool regular = S_ISREG(info.st_mode);
    // Only a regular file's size is trusted; a stream reporting size zero is judged empty only
    // after it has been read.
    if (regular && info.st_size == 0)
        return {{}, "文件是空的"};

    // A regular file is sniffed from its head; a stream can be read only once, whole.
    auto bytes = ReadUpTo(file.fd, regular ? kHeadBytes : kMaxStreamBytes);
    if (!bytes)
        return {{}, OpenFailure(errno)};
    if (bytes->empty())
        return {{}, "文件是空的"};
    // The spreadsheet readers take the path rather than the bytes read here, so only a regular
    // file, which can be opened again, is routed to them.
    if (regular && bytes->starts_with(kZipMagic))
        return FromTable(readers::ReadXlsxFile(systemPath));
    if (regular && bytes->starts_with(kCompoundFileMagic))
        return FromTable(readers::ReadXlsFile(systemPath));
    if (LooksBinary(std::string_view(*bytes).substr(0, kHeadBytes)))
        return {{}, "不是文本或表格文件"};
    if (regular) {
        // A regular file was read only up to its head, so it is now read whole by its runtime
        // path; a stream keeps what was read, at most kMaxStreamBytes.
        rt::ByteSet whole = rt::call::ReadWholeFile(path);
        bytes = std::string(whole.view());
    }
    // The .csv test looks at the name alone, after the binary check; the text goes to UTF-8 for
    // ParseCsv, and FromTable brings its cells back to GBK.
    if (EndsWithCsv(systemPath)) {
        std::string text = rt::GbkToUtf8(NormaliseNumberFile(*bytes));
        return FromTable(ParseCsv(text));
    }
    return {TextLines(*bytes), {}};
}

} // namespace

// A list with no CRLF is one path, or none when empty; otherwise it splits on CRLF and drops empty
// pieces, so "a\r\n\r\nb\r\n" gives a and b. A lone LF never separates.
std::vector<std::string> SplitFileList(std::string_view list) {
    std::vector<std::string> paths;
    if (list.find("\r\n") == std::string_view::npos) {
        if (!list.empty())
            paths.emplace_back(list);
        return paths;
    }
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find("\r\n", start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            paths.emplace_back(list.substr(start, end - start));
        start = end + 2;
    }
    return paths;
}

bool LooksBinary(std::string_view head) {
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return false;
    size_t controls = 0;
    bool evenNul = false, oddNul = false;
    // Tab, LF, CR, form feed and 0x1A are not counted; a 4096-byte head is binary with 205 or more
    // other control bytes, since 205*20 exceeds 4096.
    for (size_t i = 0; i < head.size(); ++i) {
        auto c = static_cast<unsigned char>(head[i]);
        if (c == 0)
            (i % 2 ? oddNul : evenNul) = true;
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            ++controls;
    }
    // NUL bytes on one side only are UTF-16 text; on both sides, or many other control
    // bytes, a binary file.
    return (evenNul && oddNul) || controls * 20 > head.size();
}

FilesRead ReadNumberFiles(const std::vector<std::string>& paths) {
    FilesRead load;
    if (paths.empty()) {
        load.refusal = rt::Gbk("没有可载入的文件");
        return load;
    }
    for (const std::string& path : paths) {
        FileNumbers file = ReadOne(path);
        // The first refusal discards the numbers of earlier files, so the caller gets every file's
        // numbers or none.
        if (!file.refusal.empty()) {
            load.numbers.clear();
            load.refusal = rt::Utf8ToGbk("无法载入【" + NameOf(SystemPath(path)) + "】：" + file.refusal);
            return load;
        }
        load.numbers.insert(load.numbers.end(), std::make_move_iterator(file.numbers.begin()),
                            std::make_move_iterator(file.numbers.end()));
    }
    return load;
}

} // namespace app
