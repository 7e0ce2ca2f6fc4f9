// Loading 100,000 numbers from an .xlsx file: the tool's file loading (the reader, the
// number column, the conversion to the list's texts) against python3's openpyxl in
// read-only mode reading the same column of the same file. The file is made by openpyxl
// with a title row, a sequence number column, the numbers as text in the second column
// and a company column. Both sides run in turn, several rounds, on one core; each side's
// time is taken inside its own process, so python's start-up is not counted.

#include "BenchBasics.h"

#include "app/numbers/NumberSources.h"
#include "runtime/Gbk.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kNumbers = 100'000;
const char* kPython = "/usr/bin/python3";

constexpr const char* kMakeScript = R"(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet()
ws.append(["编号", "单号", "快递公司"])
for i in range(1, int(sys.argv[2]) + 1):
    ws.append([i, "77%013d" % (i * 7919), "zhongtong"])
wb.save(sys.argv[1])
)";

constexpr const char* kReadScript = R"(
import sys, time, openpyxl
start = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
numbers = [row[1] for row in wb.worksheets[0].iter_rows(min_row=2, values_only=True)]
wb.close()
print(time.perf_counter() - start, len(numbers))
)";

// Runs python3 with a script and arguments; its standard output, or nothing on failure.
std::string RunPython(const char* script, const std::vector<std::string>& arguments) {
    std::string command = std::string(kPython) + " -c '" + script + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

} // namespace

int main() {
    bench::PinToOneCore();
    char pattern[] = "/tmp/parcelq-load-xlsx-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const std::string file = folder + "/numbers.xlsx";
    if (RunPython(kMakeScript, {file, std::to_string(kNumbers)}).empty() && !std::filesystem::exists(file)) {
        std::fprintf(stderr, "load_xlsx: python3 with openpyxl could not make the file\n");
        return 1;
    }

    std::vector<double> ours, theirs;
    for (int round = 0; round < kRounds; ++round) {
        size_t loaded = 0;
        ours.push_back(bench::SecondsOf([&] {
            auto load = app::ReadNumberFiles({rt::Utf8ToGbk(file)});
            loaded = load ? load->numbers.lines.size() : 0;
        }));
        std::string report = RunPython(kReadScript, {file});
        double seconds = 0;
        int count = 0;
        if (std::sscanf(report.c_str(), "%lf %d", &seconds, &count) != 2 || count != kNumbers ||
            loaded != static_cast<size_t>(kNumbers)) {
            std::fprintf(stderr, "load_xlsx: a side did not load %d numbers (ours %zu, openpyxl %d)\n", kNumbers,
                         loaded, count);
            return 1;
        }
        theirs.push_back(seconds);
    }
    std::filesystem::remove_all(folder);

    const double our = bench::Median(ours), their = bench::Median(theirs);
    std::printf("tool loading:        %.1f ms (median of %d)\n", our * 1000, kRounds);
    std::printf("openpyxl read-only:  %.1f ms (median of %d)\n", their * 1000, kRounds);
    std::printf("load_xlsx: ratio %.2f (target 2)\n", our / their);
    return 0;
}
