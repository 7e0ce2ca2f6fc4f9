#pragma once

// numbers/ — how numbers come in: files, paste, the command line and their columns.
//
// Numbers files: the bytes of a file of tracking numbers, read once, and the numbers in
// them. Files come from Linux as often as from Windows: LF, CRLF or CR line ends, UTF-8
// (with or without a byte-order mark), UTF-16 with a byte-order mark, or GBK.
//
// A number is never changed on the way in: lines are split on the raw line breaks before
// anything is decoded, so a stray byte or a NUL cannot merge or drop lines, and a line
// that GBK text cannot carry exactly (invalid bytes, a NUL, a character outside GBK) is
// kept as a row that shows a stand-in but is not sent.

#include "FileIdentity.h"

#include "runtime/files/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The largest numbers file read: millions of numbers, far below what would strain memory.
inline constexpr int64_t kNumberFileCap = 256LL * 1024 * 1024;

struct NumberLine {
    std::string gbk;   // the number as GBK; for an inexact line, a stand-in with "?" for what GBK cannot carry
    bool exact = true; // false: the line cannot be held exactly and must not be sent
};

struct NumberLines {
    std::vector<NumberLine> lines;
    int32_t inexactCount = 0;
    // Whether a line may be sent: held exactly and not empty.
    static bool Sendable(const NumberLine& line) { return line.exact && !line.gbk.empty(); }
    // The lines of another file after these.
    void Append(NumberLines&& more);
};

// The whole content of the file at `path` (a system path), read once: a regular file of at
// most kNumberFileCap bytes, or a pipe (a FIFO, `<(cmd)`, /dev/stdin) read to its end
// within the same cap. Anything else (a directory, a device, a missing or unreadable
// file, a larger one) is refused before it is read, with the reason.
struct NumberFileBytes {
    std::string bytes;
    bool stream = false;   // a pipe rather than a regular file
    FileIdentity identity; // which file was read
};
rt::Result<NumberFileBytes> ReadNumberFile(const std::string& path);

// The most lines a load keeps: what one .xlsx sheet holds below its title row, so every
// list the tool loads can be exported. Each line costs memory even when empty.
inline constexpr size_t kMaxNumberLines = (1u << 20) - 1;
// Why a load of more lines is refused (UTF-8).
std::string TooManyLinesText();

// The lines of a numbers file's bytes, decoded to GBK. A trailing line break adds no line.
// More than kMaxNumberLines lines are refused whole, with TooManyLinesText.
rt::Result<NumberLines> DecodeNumberFile(std::string_view bytes);

// The same file's text as UTF-8 with LF line ends, for readers that split it themselves
// (comma-separated values). A line that GBK cannot carry exactly keeps its bytes, so
// NumberLineFromUtf8 finds its cells inexact.
std::string NumberFileUtf8(std::string_view bytes);

// A number given as UTF-8 (a sheet's cell), as GBK, exact only when GBK carries it as it is.
NumberLine NumberLineFromUtf8(std::string_view utf8);

} // namespace app
