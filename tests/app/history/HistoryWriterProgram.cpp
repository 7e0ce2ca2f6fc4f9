// Records into a history as the tool does, for tests that need another process.
//
//   history-writer open LOCATION
//       prints "open", or the refusal and exits with 3
//   history-writer write LOCATION DESKTOP PREFIX COUNT
//       records a list of COUNT numbers PREFIX000000, PREFIX000001, ... and a query of
//       each with three trace entries; after every 100 it waits for the commit and prints
//       "committed N". Exits 0 when all are committed, 4 (after the reason) when the
//       store failed.
//   history-writer check PATH
//       prints the answer of SQLite's integrity check of the file and how many queries it holds

#include "app/history/HistoryStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string NumberAt(const std::string& prefix, int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", index);
    return prefix + digits;
}

int Write(history::HistoryStore& store, const std::string& prefix, int count) {
    std::vector<std::string> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(NumberAt(prefix, i));
    int64_t list = store.RecordList({"writer"}, numbers, {});
    for (int i = 0; i < count; ++i) {
        history::QueryResult result;
        result.askedAtMs = 1'800'000'000'000 + i;
        result.answered = true;
        result.status = 3;
        result.company = "sim";
        result.latestEntryTime = "2026-12-13 10:00:00";
        result.traceCell = result.latestEntryTime + " arrived";
        std::vector<history::TraceEntry> entries = {
            {"2026-12-11 08:00:00", "picked up " + std::to_string(i)},
            {"2026-12-12 09:00:00", "in transit"},
            {"2026-12-13 10:00:00", "arrived"},
        };
        store.RecordQuery(list, i, numbers[static_cast<size_t>(i)], result, entries);
        if ((i + 1) % 100 == 0) {
            store.Flush();
            std::printf("committed %d\n", i + 1);
            std::fflush(stdout);
        }
    }
    store.Flush();
    if (!store.Available()) {
        std::printf("%s\n", store.TakeUnavailableReason().value_or("").c_str());
        return 4;
    }
    std::printf("done\n");
    return 0;
}

int Check(const char* path) {
    int result = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QString::fromUtf8(path));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()) {
            std::printf("%s\n", query.value(0).toString().toUtf8().constData());
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM number_query")) && query.next())
                std::printf("queries %d\n", query.value(0).toInt());
            result = 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    std::string mode = argv[1];
    if (mode == "check")
        return Check(argv[2]);
    auto location = history::ParseLocation(argv[2]);
    if (!location) {
        std::printf("%s\n", location.message().c_str());
        return 2;
    }
    std::string desktop = argc > 3 ? argv[3] : "probe";
    auto opened = history::OpenHistory(*location, desktop);
    if (!opened) {
        std::printf("%s\n", opened.message().c_str());
        return 3;
    }
    if (mode == "open") {
        std::printf("open\n");
        return 0;
    }
    if (mode == "write" && argc == 6)
        return Write(**opened, argv[4], std::atoi(argv[5]));
    return 2;
}
