#include "Headless.h"

#include "CommandLine.h"
#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/declared/ToolTexts.h"
#include "app/numbers/CommandLinePath.h"
#include "app/numbers/NumberSources.h"
#include "app/query/QuerySettings.h"
#include "app/query/ServiceAddress.h"
#include "app/results/ExportCommands.h"
#include "app/results/RecordFolder.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/rows/ToolHistory.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/watch/BatchWatch.h"
#include "app/window/AutoRefresh.h"
#include "app/window/ListMemory.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/UserFolders.h"
#include "runtime/window/WindowGates.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace app {
namespace {

// Appends a GBK field with backslash, TAB, CR, LF and the other control characters
// escaped, so a field can neither add columns or rows nor send terminal controls. GBK
// trail bytes are never control bytes, but may be a backslash: they are copied with
// their lead byte.
void AppendEscaped(std::string& out, std::string_view gbk) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < gbk.size(); ++i) {
        auto c = static_cast<unsigned char>(gbk[i]);
        auto next = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0;
        if (c >= 0x81 && c <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
            out.append(gbk.substr(i, 2));
            ++i;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Writes the whole lines of GBK text gathered so far to standard output as UTF-8, and
// empties it. Tabs and line breaks are the same bytes in GBK, so whole lines convert alone.
void WriteLines(std::string& gbk) {
    const std::string out = rt::GbkToUtf8(gbk);
    std::fwrite(out.data(), 1, out.size(), stdout);
    gbk.clear();
}

// Output goes out in pieces of about this size, so a long list is never held as a whole text
// (and twice more, converted) beside its rows.
constexpr size_t kOutputPiece = 64 * 1024;

// The caption, then one line per row (only the changed ones for --changed): its four cells,
// its status, its reason and the days since its latest trace entry, fields escaped.
void PrintResults(bool changedOnly) {
    rt::Text caption = rt::Text::Adopt(reinterpret_cast<char*>(
        static_cast<uintptr_t>(rt::GetUnitProperty(ids::kWindow, ids::kWindowRecord, ids::kPropertyTitle, -1))));
    std::string gbk;
    AppendEscaped(gbk, caption.view());
    gbk += '\n';
    const RowTable& rows = Rows();
    for (int32_t r = 0; r < rows.size(); ++r) {
        if (changedOnly && !Watch().changedFrom(r))
            continue;
        for (int32_t c : {ids::Column::Sequence, ids::Column::Number, ids::Column::Trace, ids::Column::Company}) {
            AppendEscaped(gbk, RowCell(rows, r, c));
            gbk += '\t';
        }
        gbk += rt::Utf8ToGbk(StatusName(rows.status(r)));
        gbk += '\t';
        AppendEscaped(gbk, rows.reason(r));
        gbk += '\t';
        gbk += DaysSinceLatestCell(rows, r);
        gbk += '\n';
        if (gbk.size() >= kOutputPiece)
            WriteLines(gbk);
    }
    WriteLines(gbk);
}

// Where the record file goes without --txt: where the window's export puts it.
std::string DefaultRecordPath() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ChooseRecordLocation(ec ? std::string(".") : program.parent_path().string(),
                                rt::GbkToUtf8(ToolTextGbk(ToolText::RecordFileName)), rt::UserDocumentsFolder)
        .pathUtf8;
}

// One export through `write`; false with the reason on standard error when it failed.
bool RunExport(const std::string& path, const std::function<rt::Status(const std::string&)>& write) {
    const std::string note = HardLinkNote(path);
    if (rt::Status written = write(path); !written) {
        std::fprintf(stderr, "parcelq: cannot write %s: %s\n", path.c_str(), written.message().c_str());
        return false;
    }
    if (!note.empty())
        std::fprintf(stderr, "parcelq: %s: %s\n", path.c_str(), note.c_str());
    return true;
}

// The exports asked for; false (with the reason on standard error) when one failed.
bool RunExports(const Options& options) {
    bool ok = true;
    if (!Rows().empty())
        ok = RunExport(options.textPath, ExportTextRecords) && ok;
    if (!options.spreadsheetPath.empty())
        ok = RunExport(options.spreadsheetPath, ExportSpreadsheet) && ok;
    return ok;
}

// Rewrites the one progress line of a terminal in place; an empty line clears it.
void ShowTerminalProgress(const std::string& line) {
    if (line.empty())
        std::fputs("\r\x1b[K", stderr);
    else
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

// 0 when every number got an answer, every export was written and the rows were printed, else 1 (the reasons on
// standard error).
void Finish(const Options& options) {
    WaitForWorkers(std::chrono::seconds(10));
    bool exported = RunExports(options);
    PrintResults(options.changedOnly);
    // A full disk or a closed file behind standard output loses the rows: that is a failure.
    errno = 0;
    const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!printed)
        std::fprintf(stderr, "parcelq: 无法写出结果到标准输出：%s\n", std::strerror(errno ? errno : EIO));
    int32_t unanswered = UnansweredCount();
    if (unanswered > 0)
        std::fprintf(stderr, "parcelq: %d 个单号没有查到结果\n", unanswered);
    // What the batch recorded is committed before the process ends.
    History().flush();
    if (auto trouble = History().takeTrouble())
        std::fprintf(stderr, "parcelq: %s\n", trouble->c_str());
    History().close();
    rt::ExitProgram(exported && printed && unanswered == 0 ? 0 : 1);
}

} // namespace

rt::Result<std::shared_ptr<const NumberLines>> PrepareHeadless(Options& options) {
    auto refuse = [](std::string why) { return rt::Status::Error(std::move(why)); };
    if (auto address = ConfiguredServiceAddress(); !address)
        return address.status();
    if (rt::Status address = CheckHistoryAddress(options.history); !address)
        return address;
    // The runtime makes the program directory current: paths given relative to the
    // caller's directory are fixed first.
    for (std::string* path : {&options.textPath, &options.spreadsheetPath}) {
        if (path->empty())
            continue;
        auto absolute = AbsoluteCommandLinePath(*path);
        if (!absolute)
            return absolute.status();
        *path = *absolute;
    }
    if (!options.textPath.empty() && options.textPath == options.spreadsheetPath)
        return refuse("--txt 与 --xlsx 不能是同一个文件：" + options.textPath);
    std::error_code ec;
    if (!options.textPath.empty() && std::filesystem::equivalent(options.textPath, options.spreadsheetPath, ec))
        return refuse("--txt 与 --xlsx 不能是同一个文件：" + options.textPath);
    for (const std::string* path : {&options.textPath, &options.spreadsheetPath}) {
        auto status = std::filesystem::status(*path, ec);
        if (!path->empty() && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return refuse(*path + " 已存在且不是普通文件，不会被替换");
    }

    // A continued list comes from the history, not from files; its records go where a
    // batch's would.
    if (options.resume) {
        if (options.textPath.empty())
            options.textPath = DefaultRecordPath();
        return std::shared_ptr<const NumberLines>(std::make_shared<NumberLines>());
    }
    // Each file is read once, before anything is written; "-" is standard input, read as a pipe.
    std::vector<std::string> files;
    for (const std::string& file : options.batchFiles) {
        auto absolute = file == "-" ? rt::Result<std::string>("/dev/stdin") : AbsoluteCommandLinePath(file);
        if (!absolute)
            return absolute.status();
        files.push_back(rt::PathFromSystem(*absolute));
    }
    auto load = ReadNumberFiles(files);
    if (!load)
        return load.status();
    std::shared_ptr<const NumberLines> lines = std::make_shared<NumberLines>(std::move(load->numbers));
    if (lines->lines.empty() && !options.textPath.empty())
        return refuse("没有单号，--txt 没有可写的记录");

    // No output may replace a file the numbers came from, whatever name it is given by.
    if (options.textPath.empty())
        options.textPath = DefaultRecordPath();
    for (const std::string* path : {&options.textPath, &options.spreadsheetPath})
        if (!path->empty() && NamesOneOf(*path, load->sources))
            return refuse(*path + " 是读入单号的文件，不会用导出覆盖它");
    return lines;
}

void ScheduleHeadlessBatch(const Options& options, std::shared_ptr<const NumberLines> numbers) {
    rt::PostToMessageLoop([options, numbers] {
        // A script's run asks once: no refresh on a timer.
        StopAutoRefresh();
        // The end is taken from the batch itself; Finish runs from the loop, after the
        // worker's last call has returned.
        SetBatchEndedHook([options] { rt::PostToMessageLoop([options] { Finish(options); }); });
        // A progress line only for a person watching: a file or a pipe gets nothing extra.
        if (::isatty(STDERR_FILENO))
            SetBatchProgressHook(ShowTerminalProgress);
        std::vector<std::string> sources;
        for (const std::string& file : options.batchFiles)
            sources.push_back(file == "-" ? file : std::filesystem::absolute(file).string());
        ReplaceNumberLines(*numbers, sources);
        if (numbers->inexactCount > 0)
            std::fprintf(stderr, "parcelq: %s\n", InexactLinesText(numbers->inexactCount).c_str());
        rt::PressUnit(ids::kWindow, ids::kStartButton);
        if (!BatchRunning())
            Finish(options);
    });
}

void ScheduleHeadlessResume(const Options& options, std::shared_ptr<StoredList> list) {
    rt::PostToMessageLoop([options, list] {
        SetBatchEndedHook([options] { rt::PostToMessageLoop([options] { Finish(options); }); });
        SetPreviousList(std::move(list->rows), list->listId);
        RestorePreviousList();
        StartBatch(UnansweredRows(Rows()));
        if (!BatchRunning())
            Finish(options);
    });
}

int PrintStoredTrace(const Options& options) {
    // An address that cannot be read is the caller's mistake, not an empty history.
    if (rt::Status address = CheckHistoryAddress(options.history); !address) {
        std::fprintf(stderr, "parcelq: %s\n", address.message().c_str());
        return 2;
    }
    ToolHistory history;
    if (rt::Status opened = history.open(options.history); !opened)
        std::fprintf(stderr, "parcelq: %s\n", opened.message().c_str());
    const std::vector<TraceEntry> entries = history.trace(rt::Utf8ToGbk(*options.traceNumber));
    std::string gbk;
    for (const TraceEntry& entry : entries) {
        AppendEscaped(gbk, entry.time);
        gbk += '\t';
        AppendEscaped(gbk, entry.description);
        gbk += '\n';
        if (gbk.size() >= kOutputPiece)
            WriteLines(gbk);
    }
    WriteLines(gbk);
    std::fflush(stdout);
    return entries.empty() ? 1 : 0;
}

} // namespace app
