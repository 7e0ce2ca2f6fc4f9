#include "NumberFile.h"

#include "runtime/Gbk.h"
#include "runtime/UnmarkedText.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace app {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr size_t kReadChunk = 64 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string CapText() { return std::to_string(kNumberFileCap / (1024 * 1024)) + " MB"; }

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

// --- Lines -------------------------------------------------------------------------------

// The lines of raw bytes: LF, CRLF and a lone CR each end a line; a trailing break adds none.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

// How many lines SplitLines finds, without splitting them.
size_t LineCount(std::string_view bytes) {
    size_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        ++lines;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    const char last = bytes.empty() ? '\n' : bytes.back();
    return lines + (last != '\n' && last != '\r' ? 1 : 0);
}

bool IsPlainAscii(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
}

enum class Utf8Form { Ascii, Valid, Invalid };

Utf8Form ClassifyUtf8(std::string_view s) {
    bool multiByte = false;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
            return Utf8Form::Invalid;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return Utf8Form::Invalid;
        multiByte |= n > 1;
        i += n;
    }
    return multiByte ? Utf8Form::Valid : Utf8Form::Ascii;
}

// A line's GBK text and whether it holds exactly what the file held: the conversion must
// come back to the same bytes, and GBK text cannot carry a NUL.
NumberLine ToNumberLine(std::string_view line, bool utf8) {
    if (IsPlainAscii(line))
        return {std::string(line), true};
    bool exact = line.find('\0') == std::string_view::npos;
    std::string gbk;
    if (utf8) {
        gbk = rt::Utf8ToGbk(line);
        exact = exact && ClassifyUtf8(line) != Utf8Form::Invalid && rt::GbkToUtf8(gbk) == line;
    } else {
        gbk = rt::Utf8ToGbk(rt::GbkToUtf8(line));
        exact = exact && gbk == line;
    }
    std::replace(gbk.begin(), gbk.end(), '\0', '?');
    return {std::move(gbk), exact};
}

// --- UTF-16 --------------------------------------------------------------------------------

// UTF-16 text (after its byte-order mark) as UTF-8. A lone surrogate or an odd last byte
// becomes a byte that is not UTF-8 (0xFF), so its line is known to be inexact.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    std::string out;
    out.reserve(bytes.size());
    const auto length = static_cast<int32_t>(units.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units.data(), i, length, c);
        if (U_IS_SURROGATE(c)) {
            out += '\xFF';
            continue;
        }
        char utf8[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(utf8, n, c);
        out.append(utf8, static_cast<size_t>(n));
    }
    if (bytes.size() % 2 != 0)
        out += '\xFF';
    return out;
}

} // namespace

rt::Result<NumberFileBytes> ReadNumberFile(const std::string& path) {
    auto refuse = [](std::string why) { return rt::Status::Error(std::move(why)); };
    // Opened once and looked at through the open descriptor: a pipe cannot be opened twice
    // without losing what the first open was sent.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return refuse(OpenFailure(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return refuse(OpenFailure(errno));
    const bool regular = S_ISREG(info.st_mode);
    if (S_ISDIR(info.st_mode))
        return refuse("这是文件夹，不是单号文件");
    if (!regular && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))
        return refuse("不是普通文件或管道");
    if (regular && info.st_size > kNumberFileCap)
        return refuse("超过 " + CapText() + "，不是单号文件");
    NumberFileBytes read{{}, !regular, {info.st_dev, info.st_ino, path}};
    std::string& content = read.bytes;
    if (regular)
        content.reserve(static_cast<size_t>(info.st_size));
    char chunk[kReadChunk];
    for (;;) {
        ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(OpenFailure(errno));
        if (n == 0)
            return read;
        if (content.size() + static_cast<size_t>(n) > static_cast<size_t>(kNumberFileCap))
            return refuse("超过 " + CapText() + "，不是单号文件");
        content.append(chunk, static_cast<size_t>(n));
    }
}

// A file without a byte-order mark whose first characters are ASCII, each paired with a
// NUL on the same side, is UTF-16: no number file in an 8-bit encoding looks like that.
// Answers whether it is big-endian.
std::optional<bool> Utf16WithoutMark(std::string_view bytes) {
    constexpr size_t kLooked = 32;
    size_t looked = std::min(bytes.size(), kLooked) & ~size_t{1};
    if (looked < 4)
        return std::nullopt;
    auto pairedWithNul = [&](size_t nulSide) {
        for (size_t i = 0; i < looked; i += 2) {
            auto c = static_cast<unsigned char>(bytes[i + 1 - nulSide]);
            if (bytes[i + nulSide] != '\0' || c == 0 || c >= 0x80)
                return false;
        }
        return true;
    };
    if (pairedWithNul(1))
        return false;
    if (pairedWithNul(0))
        return true;
    return std::nullopt;
}

namespace {

// A file's bytes as text: UTF-16 converted to UTF-8, a UTF-8 byte-order mark left out.
struct FileText {
    std::string converted;
    std::string_view text;
    bool utf8 = false; // known to be UTF-8 before its lines are looked at
};

FileText TextOf(std::string_view bytes) {
    FileText result;
    std::optional<bool> bigEndianWithoutMark = Utf16WithoutMark(bytes);
    if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
        result.converted = Utf16ToUtf8(bytes.substr(2), bytes.starts_with(kUtf16BeBom));
        result.text = result.converted;
        result.utf8 = true;
    } else if (bigEndianWithoutMark) {
        result.converted = Utf16ToUtf8(bytes, *bigEndianWithoutMark);
        result.text = result.converted;
        result.utf8 = true;
    } else if (bytes.starts_with(kUtf8Bom)) {
        result.text = bytes.substr(kUtf8Bom.size());
        result.utf8 = true;
    } else {
        result.text = bytes;
    }
    return result;
}

} // namespace

std::string TooManyLinesText() { return "超过 " + std::to_string(kMaxNumberLines) + " 行"; }

rt::Result<NumberLines> DecodeNumberFile(std::string_view bytes) {
    FileText file = TextOf(bytes);
    // Counted before they are split: a file of line breaks alone would cost far more
    // split than read.
    if (LineCount(file.text) > kMaxNumberLines) {
        return rt::Status::Error(TooManyLinesText());
    }
    std::vector<std::string_view> raw = SplitLines(file.text);
    // Without a byte-order mark the file is GBK unless it is plainly UTF-8: a line that
    // reads both ways counts for GBK.
    const bool utf8 = file.utf8 || rt::UnmarkedTextIsUtf8(file.text);

    NumberLines result;
    result.lines.reserve(raw.size());
    for (std::string_view line : raw) {
        result.lines.push_back(ToNumberLine(line, utf8));
        result.inexactCount += result.lines.back().exact ? 0 : 1;
    }
    return result;
}

std::string NumberFileUtf8(std::string_view bytes) {
    FileText file = TextOf(bytes);
    std::vector<std::string_view> raw = SplitLines(file.text);
    const bool utf8 = file.utf8 || rt::UnmarkedTextIsUtf8(file.text);
    std::string text;
    text.reserve(file.text.size() + file.text.size() / 2);
    for (std::string_view line : raw) {
        if (utf8 || IsPlainAscii(line))
            text.append(line);
        else if (ToNumberLine(line, false).exact)
            text.append(rt::GbkToUtf8(line));
        else
            text.append(line); // not UTF-8 either, so its cells stay inexact
        text += '\n';
    }
    return text;
}

NumberLine NumberLineFromUtf8(std::string_view utf8) { return ToNumberLine(utf8, true); }

void NumberLines::Append(NumberLines&& more) {
    lines.insert(lines.end(), std::make_move_iterator(more.lines.begin()), std::make_move_iterator(more.lines.end()));
    inexactCount += more.inexactCount;
}

} // namespace app
