// history_restore: this desktop's last list read back from the history, 100,000 rows each
// with a stored answer (numbers, cells, status), as a restart restores it.

#include "BenchBasics.h"

#include "app/history/HistoryStore.h"
#include "runtime/Gbk.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every row written below is meant to come back. The exit code compares the last round's restored
// count with this, so it is 1 unless LastList returns all of them.
constexpr int kRows = 100000;
constexpr int kRounds = 3;
// This target is only printed beside the median, and the exit code does not depend on it.
constexpr double kTargetSeconds = 1.0;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::string folder = (std::filesystem::temp_directory_path() / "parcelq-bench-restore").string();
    // Clearing and recreating the folder means each run writes into a history file that starts
    // empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto location = history::Location::FileAt(folder + "/history.sqlite");
    {
        // The writing store lives only in this block, so it is flushed and destroyed before the
        // rounds below reopen the same file.
        auto opened = history::OpenHistory(location, "bench");
        if (!opened) {
            std::fprintf(stderr, "history_restore: %s\n", opened.message().c_str());
            return 1;
        }
        std::vector<std::string> numbers;
        // Numbers run from "SF1400000000000" for row 0 to "SF1400000099999" for row 99,999.
        for (int i = 0; i < kRows; ++i)
            numbers.push_back("SF" + std::to_string(1400000000000 + i));
        auto list = (*opened)->RecordList({"/home/user/今天的单号.xlsx"}, numbers, {});
        const std::string cell =
            rt::Gbk("2026-12-01 08:17:00 【sim1】快件离开【杭州转运中心】，已发往【上海转运中心】");
        for (int i = 0; i < kRows; ++i) {
            history::QueryResult result;
            result.askedAtMs = 1'800'000'000'000 + i;
            result.answered = true;
            result.status = 3;
            result.company = "sim1";
            result.traceCell = cell;
            result.latestEntryTime = "2026-12-01 08:17:00";
            (*opened)->RecordQuery(list, i, numbers[static_cast<size_t>(i)], std::move(result), {});
        }
        (*opened)->Flush();
    }
    // The machine is shared: the processor time the read takes (both threads) beside the wall time.
    auto cpuSeconds = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        // Seconds and nanoseconds become one double: for example, 2 s and 500,000,000 ns give 2.5.
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    std::vector<double> seconds, cpu;
    size_t restoredRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round as after a restart: the store opened afresh.
        auto opened = history::OpenHistory(location, "bench");
        // The processor time is sampled just before and after SecondsOf, so it covers the same
        // LastList call as the wall time.
        double cpuBefore = cpuSeconds();
        seconds.push_back(bench::SecondsOf([&] {
            auto list = (*opened)->LastList();
            // A missing last list counts as zero rows.
            restoredRows = list ? list->rows.size() : 0;
        }));
        cpu.push_back(cpuSeconds() - cpuBefore);
        std::printf("round %d: %zu rows in %.3f s (processor time %.3f s)\n", round + 1, restoredRows, seconds.back(),
                    cpu.back());
    }
    std::filesystem::remove_all(folder);
    std::printf("processor time: %.3f s\n", bench::Median(cpu));
    std::printf("history_restore: %.3f s (target %.1f)\n", bench::Median(seconds), kTargetSeconds);
    return restoredRows == static_cast<size_t>(kRows) ? 0 : 1;
}
