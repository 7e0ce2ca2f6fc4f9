// Numbers files: reading once with a cap (regular files and pipes, nothing else) and
// decoding to lines that are either held exactly or kept as unsent stand-ins.

#include "app/numbers/NumberFile.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace app {
namespace {

// One wanted line, given as its GBK bytes and whether decoding held it exactly; operator==
// compares both fields so std::equal can match a whole list.
struct Expected {
    std::string gbk;
    bool exact;
    bool operator==(const NumberLine& line) const { return line.gbk == gbk && line.exact == exact; }
};

// Turns the decoded lines back into UTF-8 in brackets, e.g. [A1][B2? inexact], so a failed case
// shows what was produced.
std::string Describe(const NumberLines& decoded) {
    std::string text;
    for (const auto& line : decoded.lines)
        text += "[" + rt::GbkToUtf8(line.gbk) + (line.exact ? "" : " inexact") + "]";
    return text;
}

// Builds UTF-16LE with a leading FF FE mark, low byte first for each code unit: u"A" gives FF FE
// 41 00. The no-mark case strips the first two bytes with substr(2).
std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Same in big-endian order behind FE FF: u"A" gives FE FF 00 41.
std::string Utf16Be(std::u16string_view text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

TEST(NumberFileDecode, LinesAreNeverMergedDroppedOrChanged) {
    const std::string dan = rt::Gbk("单号");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Expected> lines;
    };
    // A trailing break ends the last line without adding an empty one, while a blank line in the
    // middle is kept. A byte that cannot be read becomes ? and marks only its own line inexact.
    // The NUL case passes its length, 10, because a literal would otherwise stop at the NUL.
    const Case cases[] = {
        {"LF", "A1\nB2\n", {{"A1", true}, {"B2", true}}},
        {"CRLF, no final break", "A1\r\nB2", {{"A1", true}, {"B2", true}}},
        {"lone CR", "A1\rB2\r", {{"A1", true}, {"B2", true}}},
        {"empty line kept, trailing break adds none",
         "A1\n\nB2\n\n",
         {{"A1", true}, {"", true}, {"B2", true}, {"", true}}},
        {"empty file", "", {}},
        {"stray byte before CRLF", "A1\xB0\r\nB2\r\nC3\r\n", {{"A1?", false}, {"B2", true}, {"C3", true}}},
        {"NUL keeps later lines",
         std::string("A\0"
                     "1\nB2\nC3\n",
                     10),
         {{"A?1", false}, {"B2", true}, {"C3", true}}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF单号1\r\nX2\r\n", {{dan + "1", true}, {"X2", true}}},
        {"UTF-8 without BOM", "单号1\nX2\n", {{dan + "1", true}, {"X2", true}}},
        {"character outside GBK", "AB😀CD\nEF\n", {{"AB?CD", false}, {"EF", true}}},
        {"GBK", dan + "1\r\n" + dan + "2\r\n", {{dan + "1", true}, {dan + "2", true}}},
        {"UTF-8 file with one broken line",
         "单1\n单2\nX\xFF\n",
         {{rt::Gbk("单1"), true}, {rt::Gbk("单2"), true}, {"X?", false}}},
        {"UTF-16LE with BOM", Utf16Le(u"A1\r\n单号2\r\n"), {{"A1", true}, {dan + "2", true}}},
        {"UTF-16BE with BOM", Utf16Be(u"A1\nB2"), {{"A1", true}, {"B2", true}}},
        {"UTF-16 lone surrogate",
         Utf16Le(u"A\xD800"
                 u"1\nB2\n"),
         {{"A?1", false}, {"B2", true}}},
        {"UTF-16LE without BOM", Utf16Le(u"A1\nB2\n").substr(2), {{"A1", true}, {"B2", true}}},
        {"UTF-16 odd last byte", Utf16Le(u"A1\nB2") + "x", {{"A1", true}, {"B2?", false}}},
    };
    for (const auto& c : cases) {
        // Every input here is expected to decode; value() takes the success.
        NumberLines decoded = DecodeNumberFile(c.bytes).value();
        bool same = decoded.lines.size() == c.lines.size() &&
                    std::equal(c.lines.begin(), c.lines.end(), decoded.lines.begin(),
                               [](const Expected& e, const NumberLine& l) { return e == l; });
        EXPECT_TRUE(same) << c.what << ": " << Describe(decoded);
        // inexactCount must equal the expected lines marked not exact, e.g. 1 for the stray-byte
        // case.
        auto inexact = std::count_if(c.lines.begin(), c.lines.end(), [](const Expected& e) { return !e.exact; });
        EXPECT_EQ(decoded.inexactCount, inexact) << c.what;
    }
}

// GBK is the tool's own format: bytes that read both as GBK and as two-byte UTF-8 are GBK
// (录 is C2 BC in GBK and ¼ in UTF-8); a byte-order mark, a sequence of three or more
// bytes or a line GBK cannot read makes the file UTF-8.
TEST(NumberFileDecode, TextThatReadsBothWaysIsGbkUnlessPlainlyUtf8) {
    const std::string lu = rt::Gbk("录");
    ASSERT_EQ(lu, "\xC2\xBC");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Expected> lines;
    };
    // Once a mark or a three-byte sequence makes the file UTF-8, the ambiguous A C2 BC 1 reads as
    // A¼1, and since GBK has no ¼ the line comes out as A?1, inexact.
    const Case cases[] = {
        {"GBK that is also two-byte UTF-8", "A" + lu + "1\r\n22\r\n", {{"A" + lu + "1", true}, {"22", true}}},
        {"several such lines", rt::Gbk("A录1\n路2\n"), {{rt::Gbk("A录1"), true}, {rt::Gbk("路2"), true}}},
        {"a byte-order mark says UTF-8",
         "\xEF\xBB\xBF"
         "A\xC2\xBC"
         "1\n",
         {{"A?1", false}}},
        {"a three-byte sequence says UTF-8",
         "A\xC2\xBC"
         "1\n单2\n",
         {{"A?1", false}, {rt::Gbk("单2"), true}}},
        // 鍗曞彿 in GBK is 单号 in UTF-8.
        {"GBK lines outvote one that happens to be UTF-8",
         rt::Gbk("单1\n单2\n鍗曞彿3\n"),
         {{rt::Gbk("单1"), true}, {rt::Gbk("单2"), true}, {rt::Gbk("鍗曞彿3"), true}}},
    };
    for (const auto& c : cases) {
        NumberLines decoded = DecodeNumberFile(c.bytes).value();
        bool same = decoded.lines.size() == c.lines.size() &&
                    std::equal(c.lines.begin(), c.lines.end(), decoded.lines.begin(),
                               [](const Expected& e, const NumberLine& l) { return e == l; });
        EXPECT_TRUE(same) << c.what << ": " << Describe(decoded);
    }
}

TEST(NumberFileDecode, OnlyExactNonEmptyLinesAreSendable) {
    NumberLines decoded = DecodeNumberFile("A1\n\nB\x81\n").value();
    ASSERT_EQ(decoded.lines.size(), 3u);
    EXPECT_TRUE(NumberLines::Sendable(decoded.lines[0]));
    EXPECT_FALSE(NumberLines::Sendable(decoded.lines[1]));
    EXPECT_FALSE(NumberLines::Sendable(decoded.lines[2]));
}

class NumberFileRead : public ::testing::Test {
protected:
    // The process id and the test name in the folder name keep parallel runs, and the tests of
    // this fixture, out of each other's directories.
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("parcelq-numberfile-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

TEST_F(NumberFileRead, RefusesWhatIsNotASmallRegularFileOrPipe) {
    // A sparse file just past the cap costs no disk space.
    std::string large = (folder_ / "large.txt").string();
    { std::ofstream(large) << "A1\n"; }
    // kNumberFileCap + 1 is the smallest size that must be refused; its message is expected to
    // mention 256 MB.
    std::filesystem::resize_file(large, static_cast<uintmax_t>(kNumberFileCap) + 1);

    struct Case {
        std::string path;
        const char* reason;
    };
    // Each case is matched by a piece of the refusal message: a missing file, a folder, a
    // character device and a file over the cap.
    const Case cases[] = {
        {(folder_ / "missing.txt").string(), "找不到文件"},
        {folder_.string(), "这是文件夹"},
        {"/dev/zero", "不是普通文件或管道"},
        {large, "超过 256 MB"},
    };
    for (const auto& c : cases) {
        auto read = ReadNumberFile(c.path);
        EXPECT_FALSE(read) << c.path;
        EXPECT_NE(read.message().find(c.reason), std::string::npos) << c.path << ": " << read.message();
    }
}

TEST_F(NumberFileRead, PipesAreReadOnceToTheirEnd) {
    std::string fifo = (folder_ / "numbers.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread and is joined only after ReadNumberFile returns.
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << "F1\nF2\n";
    });
    // A FIFO has no size to check beforehand, so the read is expected to go on until the writer
    // closes, yielding all six bytes.
    auto fromFifo = ReadNumberFile(fifo);
    writer.join();
    ASSERT_TRUE(fromFifo) << fromFifo.message();
    EXPECT_EQ(fromFifo->bytes, "F1\nF2\n");

    // What a shell's <(cmd) hands over: /dev/fd/N of a pipe.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread feeder([&] {
        // The loop resumes after partial writes, and closing the write end afterwards is what lets
        // the reader reach end of file.
        std::string bytes(200 * 1024, 'x'); // more than a pipe buffer holds
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(ends[1]);
    });
    // The path opens the pipe's read end again, and the whole 200 × 1024 = 204800 bytes must
    // arrive.
    auto fromPipe = ReadNumberFile("/dev/fd/" + std::to_string(ends[0]));
    feeder.join();
    ::close(ends[0]);
    ASSERT_TRUE(fromPipe) << fromPipe.message();
    EXPECT_EQ(fromPipe->bytes.size(), 200u * 1024);
}

} // namespace
} // namespace app
