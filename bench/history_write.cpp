// history_write: the requests of a batch (each number's recognition POST and trace GET on
// one kept-alive loopback connection to the stand-in service, as the batch benchmark's
// reference makes them) over 2,000 numbers, with each answer recorded in the history and
// without. The history side includes recording the list, every answer with a three-entry
// trace, and waiting for the last commit; opening the history is start-up and not
// counted. A fresh file each round: every row is new.
//
//   history_write                       the SQLite file against no history
//   history_write postgresql://...      also a history on that server (the password from
//                                       ~/.pgpass or PGPASSFILE), whose rows stay and grow

#include "BenchBasics.h"

#include "app/history/HistoryStore.h"
#include "runtime/Gbk.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNumbers = 2000;
constexpr int kRounds = 5;
constexpr double kTarget = 1.05;
constexpr double kServerTarget = 1.10;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The trace the stand-in gives an in-transit number, as the rows will hold it.
std::vector<history::TraceEntry> TraceOf(const std::string& number) {
    return {{"2026-12-01 08:17:00", rt::Gbk("【sim1】快件离开【杭州转运中心】，已发往【上海转运中心】") + number},
            {"2026-11-30 21:17:00", rt::Gbk("【sim1】快件已到达【杭州转运中心】")},
            {"2026-11-30 09:17:00", rt::Gbk("【sim1】快件已揽收")}};
}

// Asks about every number; records each answer when a store is given. Answers the failures.
int Batch(CURL* curl, int port, const std::vector<std::string>& numbers, history::HistoryStore* store) {
    int64_t list = store ? store->RecordList({"bench.txt"}, numbers, {}) : 0;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    int failed = 0;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (size_t i = 0; i < numbers.size(); ++i) {
        body.clear();
        std::string recognition = base + "/autonumber/autoComNum?text=" + numbers[i];
        curl_easy_setopt(curl, CURLOPT_URL, recognition.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        bool ok = curl_easy_perform(curl) == CURLE_OK;
        body.clear();
        std::string trace = base + "/query?type=sim1&postid=" + numbers[i] + "&id=1&valicode=&temp=0.7630582647398114";
        curl_easy_setopt(curl, CURLOPT_URL, trace.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        ok = ok && curl_easy_perform(curl) == CURLE_OK && body.find("\"message\":\"ok\"") != std::string::npos;
        if (!ok) {
            ++failed;
            continue;
        }
        if (!store)
            continue;
        auto entries = TraceOf(numbers[i]);
        history::QueryResult result;
        result.askedAtMs = NowMs();
        result.answered = true;
        result.status = 3;
        result.company = "sim1";
        result.traceCell = entries.front().time + " " + entries.front().description;
        result.latestEntryTime = entries.front().time;
        store->RecordQuery(list, static_cast<int32_t>(i), numbers[i], std::move(result), std::move(entries));
    }
    if (store)
        store->Flush();
    return failed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (!bench::PinToOneCore())
        std::fprintf(stderr, "warning: could not pin to one core\n");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    bench::StandInService service;
    if (service.port() == 0) {
        std::fprintf(stderr, "tracking-sim did not start from %s\n", PARCEL_PROGRAM_DIR);
        return 1;
    }
    std::unique_ptr<history::HistoryStore> server;
    if (argc > 1) {
        auto location = history::ParseLocation(argv[1]);
        auto opened = location ? history::OpenHistory(*location, "bench") : location.status();
        if (!opened) {
            std::fprintf(stderr, "history_write: %s\n", opened.message().c_str());
            return 1;
        }
        server = std::move(*opened);
    }
    std::vector<std::string> numbers;
    for (int i = 0; i < kNumbers; ++i)
        numbers.push_back(std::to_string(3000000 + i));
    std::string folder = (std::filesystem::temp_directory_path() / "parcelq-bench-history").string();
    std::filesystem::create_directories(folder);

    CURL* curl = curl_easy_init();
    int failed = Batch(curl, service.port(), {numbers.begin(), numbers.begin() + 50}, nullptr); // warm-up
    std::vector<double> off, on, onServer;
    for (int round = 0; round < kRounds; ++round) {
        std::string file = folder + "/round-" + std::to_string(round) + ".sqlite";
        std::filesystem::remove(file);
        auto opened = history::OpenHistory(history::Location::FileAt(file), "bench");
        if (!opened) {
            std::fprintf(stderr, "history_write: %s\n", opened.message().c_str());
            return 1;
        }
        off.push_back(bench::SecondsOf([&] { failed += Batch(curl, service.port(), numbers, nullptr); }));
        on.push_back(bench::SecondsOf([&] { failed += Batch(curl, service.port(), numbers, opened->get()); }));
        if (!(*opened)->Available()) {
            std::fprintf(stderr, "history_write: %s\n", (*opened)->TakeUnavailableReason().value_or("").c_str());
            return 1;
        }
        if (server)
            onServer.push_back(bench::SecondsOf([&] { failed += Batch(curl, service.port(), numbers, server.get()); }));
        std::printf("round %d: history off %.3f s, on %.3f s", round + 1, off.back(), on.back());
        if (server)
            std::printf(", on the server %.3f s", onServer.back());
        std::printf("\n");
    }
    curl_easy_cleanup(curl);
    if (server && !server->Available()) {
        std::fprintf(stderr, "history_write: %s\n", server->TakeUnavailableReason().value_or("").c_str());
        return 1;
    }
    std::filesystem::remove_all(folder);
    std::printf("%d numbers, median of %d rounds, one core; failed queries: %d\n", kNumbers, kRounds, failed);
    if (server)
        std::printf("history_write on the server: ratio %.3f (target %.2f)\n",
                    bench::Median(onServer) / bench::Median(off), kServerTarget);
    std::printf("history_write: ratio %.3f (target %.2f)\n", bench::Median(on) / bench::Median(off), kTarget);
    return failed == 0 ? 0 : 1;
}
