/*
 * Tests how tracking numbers are taken from pasted text, CSV and sheet tables, and lists of files.
 * Pasted cells, CSV text and sheet tables share one column rule: a title row naming the number
 * column, else the column that mostly holds numbers, else the first filled column. The NumberFiles
 * fixture writes real files into a mkdtemp folder and passes their GBK paths to ReadNumberFiles,
 * then checks load order, encoding, sendability and refusal messages. Expected texts are written
 * in UTF-8 and converted with rt::Gbk before comparison.
 */
#include "app/numbers/NumberSources.h"
#include "app/numbers/CsvTable.h"
#include "app/numbers/NumberColumn.h"
#include "app/numbers/PastedNumbers.h"

#include "tests/app/ProgramFixture.h"

#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace app {
namespace {

using Strings = std::vector<std::string>;

// Converts each UTF-8 literal to GBK so expected lists compare with the GBK texts the loaders
// return.
std::vector<std::string> Gbk(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* s : utf8)
        out.push_back(rt::Gbk(s));
    return out;
}

TEST(PastedNumbers, LinesCellsAndBlanks) {
    struct Case {
        std::string pasted; // UTF-8
        Strings numbers;
    };
    // Spaces around a number and blank lines drop out, and both LF and CRLF split lines. In the
    // tab case the third column holds a number in both rows, so it wins over the index and name
    // columns.
    const Case cases[] = {
        {"SF1402983736412\nYT2024120100001\n", {"SF1402983736412", "YT2024120100001"}},
        {"  SF1402983736412 \r\n\r\n YT2024120100001  ", {"SF1402983736412", "YT2024120100001"}},
        // Cells copied from a sheet: the column that mostly holds numbers.
        {"1\t张三\tSF1402983736412\t已发\r\n2\t李四\tYT2024120100001\r\n", {"SF1402983736412", "YT2024120100001"}},
        // A title alone gives no number.
        {"\t单号\t备注\n", {}},
        {"", {}},
        {" \t \n", {}},
    };
    for (const Case& c : cases) {
        Strings expected;
        for (const std::string& n : c.numbers)
            expected.push_back(rt::Gbk(n));
        Strings pasted;
        for (const NumberLine& line : PastedNumbers(rt::Gbk(c.pasted)).lines)
            pasted.push_back(line.gbk);
        EXPECT_EQ(pasted, expected) << c.pasted;
    }
}

// Every table-shaped input takes its numbers by one rule: pasted cells, a .csv file, a
// workbook's sheet (the same cells) and tab- or comma-separated standard input. A title
// row naming the number column picks it and is not a number; else the column that mostly
// holds tracking numbers, where a mobile phone number does not count as one.
TEST(NumberColumn, EveryTableShapedInputFollowsOneRule) {
    struct Case {
        const char* what;
        std::string text; // UTF-8, tab-separated
        Strings numbers;
    };
    // With a title, its column is taken even when the cells do not look like numbers, as A1 shows.
    // 订单号 does not count as a title, so 邮件号 picks the column. Without a title, eleven-digit phone
    // cells do not count, so the third column wins.
    const Case cases[] = {
        {"a title row names the column",
         "姓名\t电话\t运单号\n张三\t13812345678\tSF1402983736412\n李四\t13998765432\tYT2024120100001\n",
         {"SF1402983736412", "YT2024120100001"}},
        {"the title is found whatever the column's cells hold", "快递单号\t备注\nA1\tSF1402983736412\n", {"A1"}},
        {"titles with a colon, another case or punctuation",
         "序号\tTracking No.\n1\tJT0012345678901\n",
         {"JT0012345678901"}},
        {"a full-width colon", "物流单号：\t件数\nZT75312345678901\t1\n", {"ZT75312345678901"}},
        {"an order number is not a tracking number's title",
         "订单号\t邮件号\n2024120112345678\tEA123456789CN\n",
         {"EA123456789CN"}},
        {"no title: phone numbers are not tracking numbers",
         "张三\t13812345678\tSF1402983736412\n李四\t13998765432\tYT2024120100001\n",
         {"SF1402983736412", "YT2024120100001"}},
        {"no title: the column with the most numbers",
         "SF1402983736412\tYT2024120100001\nx\tYT2024120100002\n\tYT2024120100003\n",
         {"YT2024120100001", "YT2024120100002", "YT2024120100003"}},
    };
    for (const Case& c : cases) {
        Strings expected;
        for (const std::string& n : c.numbers)
            expected.push_back(rt::Gbk(n));
        // Pasted, as a .csv (commas), and as a sheet's cells.
        auto gbkOf = [](const NumberLines& lines) {
            Strings out;
            for (const NumberLine& line : lines.lines)
                out.push_back(line.gbk);
            return out;
        };
        // The CSV route swaps every tab for a comma, which is harmless here because no cell
        // contains a comma.
        EXPECT_EQ(gbkOf(PastedNumbers(rt::Gbk(c.text))), expected) << "pasted: " << c.what;
        std::string csv = c.text;
        std::replace(csv.begin(), csv.end(), '\t', ',');
        EXPECT_EQ(gbkOf(NumbersOfTableText(csv, TableText::CsvFile).value()), expected) << "csv: " << c.what;
        // ParseCsv splits the tab text into the same cells a sheet would give, since it also
        // accepts tab as a separator.
        EXPECT_EQ(gbkOf(NumbersOfTable(ParseCsv(c.text)).value()), expected) << "sheet: " << c.what;
    }
}

readers::CellTable Table(const std::vector<readers::CellRow>& rows) { return readers::CellTable::FromRows(rows); }

TEST(NumberColumn, TitleElseMostlyNumbersElseFirstFilledColumn) {
    struct Case {
        const char* what;
        readers::CellTable table;
        Strings numbers;
    };
    // Cells are trimmed, so " JT0012345678901 " comes back bare. In the mostly-numbers case two of
    // three cells qualify, and the whole column comes back with bad included. The 7-character and
    // 41-character cells do not count as numbers, so the first filled column is used.
    const Case cases[] = {
        {"title wins over a column of numbers before it",
         Table({{"订单", "快递单号"}, {"SF1402983736412", "YT2024120100001"}, {"", " JT0012345678901 "}}),
         {"YT2024120100001", "JT0012345678901"}},
        {"English title in any case", Table({{"name", "Tracking Number"}, {"x", "123"}}), {"123"}},
        {"title in the first row that holds anything",
         Table({{}, {"", "运单号"}, {"", "SF1402983736412"}}),
         {"SF1402983736412"}},
        {"mostly numbers; an untitled top number stays",
         Table({{"a", "SF1402983736412"}, {"b", "YT2024120100001"}, {"c", "bad"}}),
         {"SF1402983736412", "YT2024120100001", "bad"}},
        {"mostly numbers below an unknown title",
         Table({{"序号", "编码"}, {"1", "SF1402983736412"}}),
         {"SF1402983736412"}},
        {"too short and too long are not numbers, so the first column",
         Table({{"1234567", std::string(41, '1')}, {"7654321", std::string(41, '2')}}),
         {"1234567", "7654321"}},
        {"nothing at all", Table({{"", " "}}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberColumnCells(c.table).value(), c.numbers) << c.what;
}

TEST(CsvTable, QuotesSeparatorsAndLineEnds) {
    // A quoted comma and a quoted newline stay inside their cells, doubled quotes become one, both
    // CRLF and LF end rows, an empty line is an empty row and a last row without a break still
    // counts, giving 4 rows.
    readers::CellTable table = ParseCsv("a,\"b,1\",\"say \"\"hi\"\"\"\r\n,\"two\nlines\",c\n\nlast");
    ASSERT_EQ(table.rowCount(), 4u);
    EXPECT_EQ(table.texts(0), (readers::CellRow{"a", "b,1", "say \"hi\""}));
    EXPECT_EQ(table.texts(1), (readers::CellRow{"", "two\nlines", "c"}));
    EXPECT_TRUE(table.texts(2).empty());
    EXPECT_EQ(table.texts(3), (readers::CellRow{"last"}));
    // ParseCsv takes no separator, yet semicolon and tab rows split too.
    EXPECT_EQ(ParseCsv("x;y\n1;2").texts(1), (readers::CellRow{"1", "2"}));
    EXPECT_EQ(ParseCsv("x\ty\n1\t2").texts(1), (readers::CellRow{"1", "2"}));
}

TEST(NumberSources, BinaryOrText) {
    struct Case {
        std::string head;
        bool binary;
    };
    // NULs alone, as in UTF-16 text or one stray byte, do not make input binary; the executable
    // and image headers do.
    const Case cases[] = {
        {"SF1402983736412\r\nYT2024120100001\n", false},
        {std::string("S\0F\0\n\0", 6), false}, // UTF-16 without its byte-order mark
        {std::string("\xFF\xFE"
                     "S\0\0\0",
                     6),
         false}, // with it
        {std::string("one stray \0 NUL\n", 16), false},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0",
                     12),
         true},
        {"\x89PNG\r\n\x1A\n\x01\x02\x03\x04\x05\x06\x07\x08", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksBinary(c.head), c.binary) << c.head;
    // Only line breaks split the list, so a space inside a path stays and "/b c" is one entry; the
    // trailing CRLF adds none.
    EXPECT_EQ(SplitFileList("/a/b.txt"), (Strings{"/a/b.txt"}));
    EXPECT_EQ(SplitFileList("/a\r\n/b c\r\n"), (Strings{"/a", "/b c"}));
}

class NumberFiles : public app_testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        char pattern[] = "/tmp/parcelq-sources-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        ProgramFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        // The file is created under its UTF-8 name, but the GBK form is returned because
        // ReadNumberFiles takes GBK paths.
        return rt::Utf8ToGbk(path);
    }
    rt::Result<FilesRead> Read(std::vector<std::string> paths) { return ReadNumberFiles(paths); }
    // The loaded numbers as GBK texts.
    static Strings Numbers(const FilesRead& load) {
        Strings numbers;
        for (const NumberLine& line : load.numbers.lines)
            numbers.push_back(line.gbk);
        return numbers;
    }

    std::string folder_;
};

TEST_F(NumberFiles, CsvInUtf8AndGbkWithTheNumberColumnNotFirst) {
    const std::string utf8 = "序号,备注,快递单号\r\n1,\"甲,乙\",SF1402983736412\r\n2,丙,773012345678901\r\n";
    // The title 快递单号 picks the third column in all three encodings, and the quoted 甲,乙 keeps its
    // comma inside one cell so the columns do not shift.
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, rt::Gbk(utf8)}) {
        auto load = Read({Write("numbers.csv", bytes)});
        ASSERT_TRUE(load) << load.message();
        EXPECT_EQ(Numbers(*load), (Strings{"SF1402983736412", "773012345678901"}));
    }
}

// A numbers file, a .csv and a pipe whose only non-ASCII bytes read both as GBK and as
// two-byte UTF-8 are GBK: 录 is C2 BC in GBK and ¼ in UTF-8.
TEST_F(NumberFiles, GbkThatAlsoReadsAsUtf8IsGbkInTextCsvAndPipes) {
    const std::string number = "A\xC2\xBC"
                               "1";
    ASSERT_EQ(number, rt::Gbk("A录1"));
    const std::string fifo = folder_ + "/numbers.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            const std::string bytes = number + "\n22\n";
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
    });
    auto load = Read({Write("gbk.txt", number + "\r\n22\r\n"),
                      Write("gbk.csv", "tracking number,x\r\n" + number + ",y\r\n"), rt::Utf8ToGbk(fifo)});
    writer.join();
    ASSERT_TRUE(load) << load.message();
    EXPECT_EQ(Numbers(*load), (Strings{number, "22", number, number, "22"}));
    // Zero shows every ambiguous pair was read as GBK; read as UTF-8, ¼ has no GBK form and would
    // have made the lines inexact.
    EXPECT_EQ(load->numbers.inexactCount, 0);
}

TEST_F(NumberFiles, TextFilesKeepTheirLinesAndSeveralFilesLoadInOrder) {
    // Text files keep every line, including empty ones and a title-like 单号, and c.txt's
    // unterminated last line; only the CSV's title row 运单号 is dropped.
    auto load = Read({Write("a.txt", "A1\r\n\r\n单号\n"), Write("b.csv", "运单号\nB1\n"), Write("c.txt", "C1")});
    ASSERT_TRUE(load) << load.message();
    EXPECT_EQ(Numbers(*load), Gbk({"A1", "", "单号", "B1", "C1"}));
}

TEST_F(NumberFiles, TextAndSheetCellsThatGbkCannotCarryAreKeptButNotSendable) {
    // The explicit length of 14 keeps the embedded NULs.
    const std::string utf16 = std::string("\xFF\xFE"
                                          "A\0"
                                          "1\0\n\0\x55\x53\xF7\x53"
                                          "2\0",
                                          14); // A1, 单号2
    auto load =
        Read({Write("u16.txt", utf16), Write("odd.csv", "运单号\nAB😀CD\nB2\n"), Write("gbk.txt", "G1\xB0\r\nG2\r\n")});
    ASSERT_TRUE(load) << load.message();
    // The emoji cell becomes AB?CD, and the stray B0 before CRLF turns G1 into G1?, each kept in
    // its place in the load order.
    EXPECT_EQ(Numbers(*load), (Strings{"A1", rt::Gbk("单号2"), "AB?CD", "B2", "G1?", "G2"}));
    std::vector<bool> sendable;
    for (const NumberLine& line : load->numbers.lines)
        sendable.push_back(NumberLines::Sendable(line));
    EXPECT_EQ(sendable, (std::vector<bool>{true, true, false, true, false, true}));
    EXPECT_EQ(load->numbers.inexactCount, 2);
}

TEST_F(NumberFiles, RefusalsNameTheFileAndTheReason) {
    std::filesystem::create_directory(folder_ + "/folder");
    const std::string socketPath = folder_ + "/socket";
    // A bound Unix socket is a filesystem entry that is neither a regular file nor a pipe. Because
    // address is zeroed first and copy stops one byte short, sun_path stays terminated.
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path; // GBK
        const char* reason;
    };
    // The cases cover a folder, a missing file, an empty file, an executable header under .txt, a
    // zip header that is not a real workbook and a CSV whose cells are all blank.
    const Case cases[] = {
        {rt::Utf8ToGbk(folder_ + "/folder"), "无法载入【folder】：这是文件夹，不是单号文件"},
        {rt::Utf8ToGbk(folder_ + "/missing.txt"), "无法载入【missing.txt】：找不到文件"},
        {Write("空.txt", ""), "无法载入【空.txt】：文件是空的"},
        {Write("program.txt", std::string("\x7F"
                                          "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                          16)),
         "无法载入【program.txt】：不是文本或表格文件"},
        {Write("fake.xlsx", "PK\x03\x04 not really"), "无法载入【fake.xlsx】：不是有效的表格文件"},
        {Write("blank.csv", " , \r\n"), "无法载入【blank.csv】：表格里没有单号"},
        {rt::Utf8ToGbk(socketPath), "无法载入【socket】：无法读取"},
    };
    for (const Case& c : cases) {
        // A good file before the bad one does not make the load half done.
        auto load = Read({Write("good.txt", "SF1402983736412\n"), c.path});
        EXPECT_FALSE(load) << c.reason;
        // The message must begin with the failing file's own name, and only its last path
        // component, followed by the reason.
        EXPECT_TRUE(load.message().starts_with(c.reason)) << load.message();
    }
    ::close(listener);
}

} // namespace
} // namespace app
