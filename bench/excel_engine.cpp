// The spreadsheet engine writing a 100,000-row list the way the export does it,
// cell by cell (address, text format, value, auto-fit, the title row again
// with every row), then saving it as .xlsx; against libxlsxwriter writing the
// same cells directly. Both sides run in turn in one process, several rounds,
// and the medians are compared. The .xls figure (the format holds 65,536 rows)
// and the engine's memory for the filled sheet are reported alongside.

#include "BenchBasics.h"

#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace office::engine;

namespace {

// Three rounds; medians of odd counts are the true middle value.
constexpr int kRounds = 3;
constexpr uint32_t kRows = 100'000;
constexpr uint32_t kXlsRows = 65'535; // plus the title row
constexpr uint32_t kColumns = 4;

using Clock = std::chrono::steady_clock;

// Milliseconds, unlike the seconds used by the other benchmarks.
double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::Median;

// The second field of /proc/self/statm is resident pages; times the page size, over 2^20 gives MB.
// For example 25,600 pages of 4,096 bytes is 100 MB.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A list like the tool's: sequence number, tracking number (some with leading
// zeros), latest trace entry, courier company code.
std::vector<std::vector<std::string>> MakeList(uint32_t rows) {
    static const char* kPlaces[] = {"【上海市】", "【广州市】", "【北京市】", "【杭州市】"};
    static const char* kCompanies[] = {"zhongtong", "yuantong", "shentong", "yunda", "shunfeng"};
    std::vector<std::vector<std::string>> list;
    // Row 0 holds the titles, so the list has rows + 1 entries and data row i sits at index i.
    list.push_back({"编号", "单号", "地点和跟踪进度", "快递公司"});
    for (uint32_t i = 1; i <= rows; ++i) {
        char number[32];
        // Every seventh number starts "00": i = 7 gives 7 × 7919 = 55433, written as
        // "00000000055433".
        std::snprintf(number, sizeof number, "%s%012u", i % 7 == 0 ? "00" : "77", i * 7919u);
        std::string trace = "2024-03-" + std::to_string(1 + i % 28) + " 1" + std::to_string(i % 10) + ":3" +
                            std::to_string(i % 6) + ":00  " + kPlaces[i % 4] + "快件已由第" + std::to_string(i % 97) +
                            "号派送员签收，签收人：本人";
        list.push_back({std::to_string(i), number, trace, kCompanies[i % 5]});
    }
    return list;
}

// fill and save are in milliseconds; megabytes is the growth of resident memory over the fill; an
// empty error means success.
struct EngineRun {
    double fill = 0;
    double save = 0;
    double megabytes = 0;
    std::string error;
};

// Each data row autofits A1, then per column rewrites the title in row 1 and writes the row's
// cell, mirroring the export. The loop stops after the first failing row.
EngineRun RunEngine(const std::vector<std::vector<std::string>>& list, uint32_t rows, const std::string& file) {
    EngineRun run;
    double before = ResidentMegabytes();
    auto start = Clock::now();
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    auto sheet = book->sheet(1);
    // One-cell range from the address to itself; a missing range or any failing step records the
    // address, and || skips the remaining steps.
    auto writeCell = [&](const std::string& address, const std::string& text) {
        auto range = sheet->range(address, address);
        if (!range || !range->setStyle(StyleField::NumberFormat, std::string("@")) || !range->setText(text) ||
            !range->autoFitColumns())
            run.error = "writing " + address + " failed";
    };
    for (uint32_t i = 1; i <= rows && run.error.empty(); ++i) {
        (void)sheet->range("A1")->autoFitColumns();
        for (uint32_t j = 0; j < kColumns; ++j) {
            // Lower-case letters 'a' to 'd' for the four columns: i = 1, j = 2 writes "c1" with
            // the title and "c2" with the data.
            std::string letter(1, static_cast<char>('a' + j));
            writeCell(letter + "1", list[0][j]);
            writeCell(letter + std::to_string(i + 1), list[i][j]);
        }
    }
    run.fill = Since(start);
    // Measured before the save, so the figure covers the filled sheet only.
    run.megabytes = ResidentMegabytes() - before;
    start = Clock::now();
    Status saved = book->saveAs(file);
    run.save = Since(start);
    // A failed save reports the engine's own message.
    if (!saved)
        run.error = saved.message();
    return run;
}

// Writes the title row and every data row once, all with one shared "@" format, and sets each
// column to its longest text in bytes. Any library error ends the process.
double RunLibrary(const std::vector<std::vector<std::string>>& list, const std::string& file) {
    auto start = Clock::now();
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    std::vector<double> widths(kColumns, 0);
    for (uint32_t r = 0; r < list.size(); ++r) {
        for (uint32_t c = 0; c < kColumns; ++c) {
            worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), list[r][c].c_str(), text);
            widths[c] = std::max(widths[c], static_cast<double>(list[r][c].size()));
        }
    }
    for (uint32_t c = 0; c < kColumns; ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    lxw_error error = workbook_close(book);
    // Taken after workbook_close, which writes the file, so the save is included.
    double elapsed = Since(start);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "libxlsxwriter: %s\n", lxw_strerror(error));
        std::exit(1);
    }
    return elapsed;
}

} // namespace

int main() {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char folderTemplate[] = "/tmp/excel_engine-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path folder = folderTemplate;
    // Built once, outside every timing, and shared by all rounds and both writers.
    auto list = MakeList(kRows);

    std::vector<double> engineFill, engineSave, engineTotal, library, xlsFill, xlsSave;
    double megabytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        EngineRun run = RunEngine(list, kRows, (folder / "engine.xlsx").string());
        if (!run.error.empty()) {
            std::fprintf(stderr, "engine: %s\n", run.error.c_str());
            return 1;
        }
        engineFill.push_back(run.fill);
        engineSave.push_back(run.save);
        engineTotal.push_back(run.fill + run.save);
        // Only the .xlsx runs feed the memory figure; the largest growth over the rounds is kept.
        megabytes = std::max(megabytes, run.megabytes);
        library.push_back(RunLibrary(list, (folder / "direct.xlsx").string()));

        // The .xls run reads list rows 1 to 65,535 of the same list, leaving room for the title
        // row.
        EngineRun xls = RunEngine(list, kXlsRows, (folder / "engine.xls").string());
        if (!xls.error.empty()) {
            std::fprintf(stderr, "engine .xls: %s\n", xls.error.c_str());
            return 1;
        }
        xlsFill.push_back(xls.fill);
        xlsSave.push_back(xls.save);
        std::printf("round %d: engine .xlsx %.0f ms, libxlsxwriter %.0f ms, engine .xls %.0f ms\n", round + 1,
                    engineTotal.back(), library.back(), xls.fill + xls.save);
    }

    // Sizes of the files the last round wrote, in MB.
    auto size = [&](const char* name) { return std::filesystem::file_size(folder / name) / 1024.0 / 1024.0; };
    std::printf("engine .xlsx, %u rows x %u text cells, per cell \"@\" and auto-fit: fill %.0f ms + save %.0f ms, "
                "%.1f MB file\n",
                kRows, kColumns, Median(engineFill), Median(engineSave), size("engine.xlsx"));
    std::printf("libxlsxwriter writing the same cells directly: %.0f ms, %.1f MB file\n", Median(library),
                size("direct.xlsx"));
    std::printf("engine .xls, %u rows x %u: fill %.0f ms + save %.0f ms, %.1f MB file\n", kXlsRows + 1, kColumns,
                Median(xlsFill), Median(xlsSave), size("engine.xls"));
    std::printf("engine memory for the filled %u-row sheet: %.1f MB resident\n", kRows + 1, megabytes);
    std::filesystem::remove_all(folder);
    // Engine fill plus save against the library's whole run, both as medians.
    std::printf("excel_engine: ratio %.2f (target 2)\n", Median(engineTotal) / Median(library));
    return 0;
}
