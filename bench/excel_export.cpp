// The tool's Excel export of 100,000 rows x 4 columns through the workbook
// unit, against libxlsxwriter writing the same cells directly.
//
//   Case       the export's pattern per list row: AutoFitColumns, then per
//              column the header cell and the data cell, each as RangeStart,
//              RangeEnd, NumberFormat "@", CellValue and AutoFitColumns through
//              the property gate and the library commands; then SaveSheetAs,
//              ReleaseWorkbook, CloseWorkbooks and QuitApplication. Texts are
//              GBK, as the list hands them out.
//   Reference  libxlsxwriter: one "@" format, the titles and the cells written
//              once each, one width per column, the file closed.
//
// ".xls" holds at most 65,536 rows, so its case writes the first 65,535 list
// rows (a longer list fails to save, with the reason) and is compared with the
// reference writing those rows.
//
// Several rounds, case and reference alternating; medians. The ratio is of the
// process's processor time, which the other work on a shared machine disturbs
// far less than the wall clock; the wall-clock ratio (which includes waiting
// for the disk, such as the save's flush) is printed beside it. Target: the
// ".xlsx" case within 2x of the reference.

#include "BenchBasics.h"

#include "office/ExcelWorkbooks.h"
#include "runtime/Gbk.h"
#include "testbed/ExcelProgram.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr size_t kRows = 100'000;
constexpr size_t kXlsRows = 65'535;
constexpr int kRounds = 5;
constexpr double kTarget = 2.0;

using Table = std::vector<std::vector<std::string>>;

const std::vector<std::string> kTitles = {"编号", "单号", "地点和跟踪进度", "快递公司"};

Table ListRows() {
    static const char* const kPlaces[] = {"上海市", "北京市", "广州市", "杭州市", "成都市"};
    static const char* const kCompanies[] = {"zhongtong", "yuantong", "shentong", "yunda", "shunfeng"};
    Table rows;
    rows.reserve(kRows);
    for (size_t i = 0; i < kRows; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "00%010zu", 7'300'000'000 + i * 7919 % 1'000'000'000);
        std::string trace = "2024-03-" + std::to_string(10 + i % 18) + " 1" + std::to_string(i % 10) + ":30  【" +
                            kPlaces[i % 5] + "】快件已到达" + kPlaces[(i + 1) % 5] + "转运中心";
        if (i % 7 == 0)
            trace.clear(); // a number the service knew nothing about
        rows.push_back({std::to_string(i + 1), number, trace, kCompanies[i % 5]});
    }
    return rows;
}

std::vector<std::string> ToGbk(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const std::string& s : utf8)
        out.push_back(rt::Utf8ToGbk(s));
    return out;
}

bool WriteReference(const std::string& path, const Table& rows) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    for (lxw_col_t c = 0; c < kTitles.size(); ++c)
        worksheet_write_string(sheet, 0, c, kTitles[c].c_str(), text);
    for (size_t r = 0; r < rows.size(); ++r)
        for (lxw_col_t c = 0; c < rows[r].size(); ++c) {
            const std::string& cell = rows[r][c];
            if (cell.empty())
                worksheet_write_blank(sheet, static_cast<lxw_row_t>(r + 1), c, text);
            else
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), c, cell.c_str(), text);
        }
    const double widths[] = {7, 13, 40, 10};
    for (lxw_col_t c = 0; c < 4; ++c)
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

struct Timing {
    double wall = 0; // seconds
    double cpu = 0;  // the process's processor time, seconds
};

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Timing Measure(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    run();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), CpuSeconds() - cpuStart};
}

using bench::Median;

struct Times {
    std::vector<double> wall, cpu;
    void add(Timing t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    double medianWall() const { return Median(wall); }
    double medianCpu() const { return Median(cpu); }
};

} // namespace

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const Table rows = ListRows();
    Table rowsGbk;
    rowsGbk.reserve(rows.size());
    for (const auto& row : rows)
        rowsGbk.push_back(ToGbk(row));
    const std::vector<std::string> titlesGbk = ToGbk(kTitles);

    std::string folder = (std::filesystem::temp_directory_path() / "excel-export-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    testbed::ExcelProgram program;

    const Table xlsRows(rows.begin(), rows.begin() + kXlsRows);
    const Table xlsRowsGbk(rowsGbk.begin(), rowsGbk.begin() + kXlsRows);

    Times xlsx, reference, xls, xlsReference;
    bool failed = false;
    auto exportTo = [&](const std::string& name, const Table& list, Times& times) {
        std::string error;
        times.add(Measure([&] { error = testbed::ExportSheet(program, titlesGbk, list, name); }));
        if (!error.empty()) {
            std::fprintf(stderr, "export to %s failed: %s\n", name.c_str(), rt::GbkToUtf8(error).c_str());
            failed = true;
        }
    };
    auto referenceTo = [&](const std::string& name, const Table& list, Times& times) {
        times.add(Measure([&] {
            if (!WriteReference(name, list))
                failed = true;
        }));
    };
    for (int round = 0; round < kRounds && !failed; ++round) {
        exportTo(folder + "/units.xlsx", rowsGbk, xlsx);
        referenceTo(folder + "/reference.xlsx", rows, reference);
        exportTo(folder + "/units.xls", xlsRowsGbk, xls);
        referenceTo(folder + "/reference-65535.xlsx", xlsRows, xlsReference);
    }
    std::filesystem::remove_all(folder);
    if (failed)
        return 1;

    auto report = [](const char* what, const Times& times, const Times& against, double cells) {
        std::printf("  %-24s %.3f s processor, %.3f s wall (%.0f ns per cell write), ratio %.2f (wall %.2f)\n", what,
                    times.medianCpu(), times.medianWall(), times.medianCpu() / cells * 1e9,
                    times.medianCpu() / against.medianCpu(), times.medianWall() / against.medianWall());
    };
    const double cells = 2.0 * kRows * kTitles.size();
    const double xlsCells = 2.0 * kXlsRows * kTitles.size();
    std::printf("%zu rows x %zu columns: %.0f cell writes through the unit (the header rewritten per row)\n", kRows,
                kTitles.size(), cells);
    std::printf("  %-24s %.3f s processor, %.3f s wall\n", "libxlsxwriter directly:", reference.medianCpu(),
                reference.medianWall());
    report("units, .xlsx:", xlsx, reference, cells);
    std::printf("%zu rows x %zu columns (the most .xls holds):\n", kXlsRows, kTitles.size());
    std::printf("  %-24s %.3f s processor, %.3f s wall\n", "libxlsxwriter directly:", xlsReference.medianCpu(),
                xlsReference.medianWall());
    report("units, .xls:", xls, xlsReference, xlsCells);
    std::printf("excel_export: ratio %.2f (target %.1f)\n", xlsx.medianCpu() / reference.medianCpu(), kTarget);
    return 0;
}
