#include "NumberSources.h"

#include "CsvTable.h"
#include "NumberColumn.h"
#include "NumberFile.h"

#include "readers/XlsReader.h"
#include "readers/XlsxReader.h"
#include "runtime/Gbk.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace app {
namespace {

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr size_t kHeadBytes = 4096;

// The file's path for the file system (UTF-8) from a runtime text.
std::string SystemPath(const std::string& path) { return rt::PathToSystem(path); }

std::string NameOf(const std::string& systemPath) {
    std::string name = std::filesystem::path(systemPath).filename().string();
    return name.empty() ? systemPath : name;
}

bool EndsWithCsv(const std::string& systemPath) {
    std::string extension = std::filesystem::path(systemPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// One file's numbers, or the reason it is refused.
using FileNumbers = rt::Result<NumberLines>;

// The number column of a table that was read whole.
FileNumbers FromTableCells(const readers::CellTable& table) {
    FileNumbers numbers = NumbersOfTable(table);
    if (numbers && numbers->lines.empty())
        return rt::Status::Error("表格里没有单号");
    return numbers;
}

FileNumbers FromTable(const readers::TableResult& table) {
    if (!table)
        return table.status();
    if (!table->problem().empty())
        return rt::Status::Error("表格太大：" + table->problem());
    return FromTableCells(*table);
}

FileNumbers FromTableText(std::string_view utf8, TableText kind) {
    readers::CellTable table = ParseCsv(utf8, kind == TableText::Copied);
    if (!table.problem().empty())
        return rt::Status::Error("表格太大：" + table.problem());
    return FromTableCells(table);
}

FileNumbers NumbersOf(const std::string& systemPath, const std::string& bytes, bool stream) {
    if (bytes.empty())
        return rt::Status::Error("文件是空的");
    // The workbook readers open the file by its name, which a stream does not have.
    if (!stream && bytes.starts_with(kZipMagic))
        return FromTable(readers::ReadXlsxFile(systemPath));
    if (!stream && bytes.starts_with(kCompoundFileMagic))
        return FromTable(readers::ReadXlsFile(systemPath));
    if (LooksBinary(std::string_view(bytes).substr(0, kHeadBytes)))
        return rt::Status::Error("不是文本或表格文件");
    if (EndsWithCsv(systemPath))
        return FromTableText(NumberFileUtf8(bytes), TableText::CsvFile);
    // Piped text (standard input) may be a table another program wrote: tab- or
    // comma-separated, or under a number column's title.
    if (stream && LooksTableShaped(NumberFileUtf8(std::string_view(bytes).substr(0, kHeadBytes))))
        return FromTableText(NumberFileUtf8(bytes), TableText::Copied);
    return DecodeNumberFile(bytes);
}

// `identity` receives which file was read.
FileNumbers ReadOne(const std::string& path, FileIdentity& identity) {
    const std::string systemPath = SystemPath(path);
    // Read once, whole: a stream cannot be read again, and a regular file is small enough
    // under the cap to sniff from memory.
    auto read = ReadNumberFile(systemPath);
    if (!read)
        return read.status();
    identity = read->identity;
    return NumbersOf(systemPath, read->bytes, read->stream);
}

} // namespace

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

rt::Result<FilesRead> ReadNumberFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return rt::Status::Error("没有可载入的文件");
    FilesRead load;
    for (const std::string& path : paths) {
        FileIdentity identity;
        FileNumbers file = ReadOne(path, identity);
        if (!file)
            return rt::Status::Error("无法载入【" + NameOf(SystemPath(path)) + "】：" + file.message());
        load.numbers.Append(std::move(*file));
        load.sources.push_back(identity);
        if (load.numbers.lines.size() > kMaxNumberLines)
            return rt::Status::Error("无法载入：单号" + TooManyLinesText());
    }
    return load;
}

} // namespace app
