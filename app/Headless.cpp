#include "Headless.h"

#include "BatchQuery.h"
#include "ExportCommands.h"
#include "MainWindowIds.h"
#include "Program.h"
#include "RowResults.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace app {
namespace {

std::string CellUtf8(int32_t row, int32_t column) {
    return rt::GbkToUtf8(units::call::GetCellText(ids::ListRef(), row, column).view());
}

// The caption, then one line per row: its four cells, its status and its reason. Tabs and
// line breaks are the same bytes in GBK, so the whole text is converted once.
void PrintResults() {
    rt::Text caption = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(
        rt::GetUnitProperty(ids::kWindow, ids::kWindowRecord, ids::kPropertyTitle, -1))));
    std::string gbk(caption.view());
    gbk += '\n';
    const auto list = ids::ListRef();
    const int32_t rows = units::call::GetRowCount(list);
    const RowResults& results = Results();
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            gbk += units::call::GetCellText(list, r, c).view();
            gbk += '\t';
        }
        gbk += rt::Utf8ToGbk(StatusName(results.status(r)));
        gbk += '\t';
        gbk += results.reason(r);
        gbk += '\n';
    }
    std::string out = rt::GbkToUtf8(gbk);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The exports asked for; false (with the reason on standard error) when one failed.
bool RunExports(const Options& options) {
    bool ok = true;
    if (!CellUtf8(0, ids::Column::Sequence).empty()) {
        const std::string path = options.textPath.empty() ? RecordFilePath() : options.textPath;
        std::string failure = ExportTextRecords(path);
        if (!failure.empty()) {
            std::fprintf(stderr, "parcelq: cannot write %s: %s\n", path.c_str(), rt::GbkToUtf8(failure).c_str());
            ok = false;
        }
    }
    if (!options.spreadsheetPath.empty()) {
        std::string failure = ExportSpreadsheet(options.spreadsheetPath);
        if (!failure.empty()) {
            std::fprintf(stderr, "parcelq: cannot write %s: %s\n", options.spreadsheetPath.c_str(),
                         rt::GbkToUtf8(failure).c_str());
            ok = false;
        }
    }
    return ok;
}

void Finish(const Options& options) {
    WaitForWorkers(std::chrono::seconds(10));
    bool exported = RunExports(options);
    PrintResults();
    // A number without an answer fails the run as a failed export does.
    bool answered = Results().count(RowStatus::Failed) == 0;
    rt::ExitProgram(exported && answered ? 0 : 1);
}

} // namespace

std::string CheckBatchFile(const std::string& pathUtf8) {
    std::error_code ec;
    if (std::filesystem::is_directory(pathUtf8, ec))
        return pathUtf8 + " is a directory, not a file of tracking numbers";
    std::ifstream file(pathUtf8, std::ios::binary);
    if (!file)
        return "cannot read " + pathUtf8 + ": " + std::strerror(errno ? errno : ENOENT);
    return {};
}

void ScheduleHeadlessBatch(const Options& options) {
    rt::PostToMessageLoop([options] {
        // The end is taken from the batch itself; Finish runs from the loop, after the
        // worker's last call has returned.
        SetBatchEndedHook([options] { rt::PostToMessageLoop([options] { Finish(options); }); });
        std::string fileList;
        for (const std::string& file : options.batchFiles)
            fileList += rt::Utf8ToGbk(file) + "\r\n";
        if (!LoadNumbers(fileList.c_str())) {
            std::string reason = rt::GbkToUtf8(
                rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(rt::GetUnitProperty(
                                    ids::kWindow, ids::kWindowRecord, ids::kPropertyTitle, -1))))
                    .view());
            std::fprintf(stderr, "parcelq: %s\n", reason.c_str());
            rt::ExitProgram(1);
        }
        rt::PressUnit(ids::kWindow, ids::kStartButton);
        if (!BatchRunning())
            Finish(options);
    });
}

} // namespace app
