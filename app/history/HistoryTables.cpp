#include "HistoryTables.h"

#include "DbText.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <bit>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace history {
namespace {

// Bound values per statement stay under SQLite's oldest limit (999).
constexpr int kMaxBoundValues = 999;
// Each statement to a server is a round trip: many rows go in one. SQLite runs in the
// process, where a statement costs little to run but much to compile when it is long, and
// a new store compiles each shape once.
constexpr size_t kMaxRowsPerServerStatement = 100;
constexpr size_t kMaxRowsPerSqliteStatement = 16;
// Numbers asked about in one PreviousQueries statement.
constexpr size_t kNumbersPerLookup = 500;

// A query's columns as QueryResult holds them, in this order from the first.
constexpr char kResultColumns[] = "asked_at, answered, status, company, trace_cell, reason, message, latest_entry_time";

QueryResult ResultAt(const QSqlQuery& query, int first) {
    QueryResult result;
    result.askedAtMs = query.value(first).toLongLong();
    result.answered = query.value(first + 1).toInt() != 0;
    result.status = query.value(first + 2).toInt();
    result.company = ToGbk(query.value(first + 3));
    result.traceCell = ToGbk(query.value(first + 4));
    result.reason = ToGbk(query.value(first + 5));
    result.message = ToGbk(query.value(first + 6));
    result.latestEntryTime = ToGbk(query.value(first + 7));
    return result;
}

QVariant Long(int64_t value) { return QVariant(static_cast<qlonglong>(value)); }

QString Placeholders(int count) {
    QString text(QLatin1Char('('));
    for (int i = 0; i < count; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text + QLatin1Char(')');
}

// Every trace entry of the queries, as (index into queries, entry), in the one order every
// writer inserts them (number, time, description), so that two desktops storing the same
// entries wait for each other instead of deadlocking. The queries are put in number order
// and only each number's few entries are sorted among themselves. The sorts are stable: of
// an entry that two queries in the batch carry, the earlier query's goes in, with its time.
std::vector<std::pair<size_t, const TraceEntry*>> InInsertOrder(const std::vector<const QueryWrite*>& queries) {
    std::vector<size_t> byNumber(queries.size());
    std::iota(byNumber.begin(), byNumber.end(), size_t{0});
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [&](size_t a, size_t b) { return queries[a]->number < queries[b]->number; });
    std::vector<std::pair<size_t, const TraceEntry*>> entries;
    for (size_t first = 0, last = 0; first < byNumber.size(); first = last) {
        const auto numberStart = static_cast<std::ptrdiff_t>(entries.size());
        const std::string& number = queries[byNumber[first]]->number;
        for (last = first; last < byNumber.size() && queries[byNumber[last]]->number == number; ++last)
            for (const TraceEntry& entry : queries[byNumber[last]]->entries)
                entries.emplace_back(byNumber[last], &entry);
        std::stable_sort(entries.begin() + numberStart, entries.end(), [](const auto& a, const auto& b) {
            return std::tie(a.second->time, a.second->description) < std::tie(b.second->time, b.second->description);
        });
    }
    return entries;
}

} // namespace

QSqlQuery& HistoryTables::Prepared(const QString& sql) {
    auto found = prepared_.find(sql);
    if (found != prepared_.end())
        return found->second;
    QSqlQuery& query = prepared_.emplace(sql, QSqlQuery(database_.connection())).first->second;
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failure_ = query.lastError();
    return query;
}

bool HistoryTables::Fail(const QSqlQuery& query) {
    failure_ = query.lastError();
    return false;
}

QSqlQuery& HistoryTables::Insert(const char* table, const char* columns, int columnCount, size_t rows) {
    auto key = std::make_pair(std::string_view(table), rows);
    auto found = inserts_.find(key);
    if (found != inserts_.end())
        return *found->second;
    const size_t values = rows * static_cast<size_t>(columnCount);
    while (names_.size() < values)
        names_.push_back(QStringLiteral(":v%1").arg(names_.size()));
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(QLatin1String(table), QLatin1String(columns));
    for (size_t row = 0; row < rows; ++row) {
        sql += row ? QStringLiteral(",(") : QStringLiteral("(");
        for (int column = 0; column < columnCount; ++column) {
            if (column)
                sql += QLatin1Char(',');
            sql += names_[row * static_cast<size_t>(columnCount) + static_cast<size_t>(column)];
        }
        sql += QLatin1Char(')');
    }
    // Rows already there (a trace entry seen before, a commit retried) stay once.
    sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    QSqlQuery& query = Prepared(sql);
    inserts_.emplace(key, &query);
    return query;
}

template <class Bind>
bool HistoryTables::InsertRows(const char* table, const char* columns, int columnCount, size_t rowCount, Bind bind) {
    const size_t maxRows =
        database_.driver() == Driver::Sqlite ? kMaxRowsPerSqliteStatement : kMaxRowsPerServerStatement;
    const size_t perStatement = std::min(maxRows, static_cast<size_t>(kMaxBoundValues / columnCount));
    for (size_t first = 0, count = 0; first < rowCount; first += count) {
        // Full statements, then the rest in falling powers of two: a few shapes per table,
        // each prepared once and reused for every later commit.
        count = rowCount - first >= perStatement ? perStatement : std::bit_floor(rowCount - first);
        QSqlQuery& query = Insert(table, columns, columnCount, count);
        for (size_t i = 0; i < count; ++i)
            bind(RowValues(query, &names_[i * static_cast<size_t>(columnCount)]), first + i);
        if (!query.exec())
            return Fail(query);
    }
    return true;
}

HistoryTables::Outcome HistoryTables::Write(std::span<const PendingWrite> writes, std::string* reason) {
    std::vector<const QueryWrite*> queries;
    for (const PendingWrite& write : writes)
        if (auto* query = std::get_if<QueryWrite>(&write))
            queries.push_back(query);
    // Each number once as a value: its query and every one of its entries bind it.
    std::vector<QVariant> numbers(queries.size());
    for (size_t i = 0; i < queries.size(); ++i)
        numbers[i] = FromGbk(queries[i]->number);
    const auto entries = InInsertOrder(queries);
    failure_ = QSqlError();
    if (!database_.Begin()) {
        *reason = database_.ReasonOf(database_.lastError());
        return Outcome::Failed;
    }
    bool ok = true;
    for (const PendingWrite& write : writes) {
        const auto* list = std::get_if<ListWrite>(&write);
        if (!list || !ok)
            continue;
        ok = InsertRows("number_list", "list_id, desktop, loaded_at", 3, 1, [&](RowValues v, size_t) {
            v.set(0, Long(list->listId));
            v.set(1, FromUtf8(list->desktop));
            v.set(2, Long(list->loadedAtMs));
        });
        ok = ok && InsertRows("list_source", "list_id, position, source", 3, list->sources.size(),
                              [&](RowValues v, size_t i) {
                                  v.set(0, Long(list->listId));
                                  v.set(1, static_cast<int>(i));
                                  v.set(2, FromUtf8(list->sources[i]));
                              });
        std::vector<bool> sendable(list->numbers.size(), true);
        for (int32_t row : list->unsendableRows)
            if (row >= 0 && static_cast<size_t>(row) < sendable.size())
                sendable[static_cast<size_t>(row)] = false;
        const QVariant listId = Long(list->listId);
        ok = ok && InsertRows("list_number", "list_id, position, number, sendable", 4, list->numbers.size(),
                              [&](RowValues v, size_t i) {
                                  v.set(0, listId);
                                  v.set(1, static_cast<int>(i));
                                  v.set(2, FromGbk(list->numbers[i]));
                                  v.set(3, sendable[i] ? 1 : 0);
                              });
    }
    ok =
        ok && InsertRows("number_query",
                         "list_id, position, number, asked_at, answered, status, company, trace_cell, reason, message, "
                         "latest_entry_time",
                         11, queries.size(), [&](RowValues v, size_t i) {
                             const QueryWrite& w = *queries[i];
                             v.set(0, Long(w.listId));
                             v.set(1, w.row);
                             v.set(2, numbers[i]);
                             v.set(3, Long(w.result.askedAtMs));
                             v.set(4, w.result.answered ? 1 : 0);
                             v.set(5, w.result.status);
                             v.set(6, FromGbk(w.result.company));
                             v.set(7, FromGbk(w.result.traceCell));
                             v.set(8, FromGbk(w.result.reason));
                             v.set(9, FromGbk(w.result.message));
                             v.set(10, FromGbk(w.result.latestEntryTime));
                         });
    ok = ok && InsertRows("trace_entry", "number, entry_time, description, first_seen", 4, entries.size(),
                          [&](RowValues v, size_t i) {
                              const auto& [query, entry] = entries[i];
                              v.set(0, numbers[query]);
                              v.set(1, FromGbk(entry->time));
                              v.set(2, FromGbk(entry->description));
                              v.set(3, Long(queries[query]->result.askedAtMs));
                          });
    if (ok && database_.Commit())
        return Outcome::Committed;
    QSqlError error = failure_.isValid() ? failure_ : database_.lastError();
    database_.Rollback();
    *reason = database_.ReasonOf(error);
    return database_.Transient(error) ? Outcome::TryAgain : Outcome::Failed;
}

bool HistoryTables::Read(QSqlQuery& query, std::string* reason) {
    if (query.exec())
        return true;
    *reason = database_.ReasonOf(query.lastError());
    return false;
}

std::optional<RestoredList> HistoryTables::LastList(const std::string& desktop, std::string* reason) {
    QSqlQuery& last = Prepared(QStringLiteral("SELECT list_id, loaded_at FROM number_list WHERE desktop = ? "
                                              "ORDER BY loaded_at DESC, list_id DESC LIMIT 1"));
    last.bindValue(0, FromUtf8(desktop));
    if (!Read(last, reason))
        return std::nullopt;
    RestoredList list;
    if (!last.next()) {
        last.finish();
        return list;
    }
    list.listId = last.value(0).toLongLong();
    list.loadedAtMs = last.value(1).toLongLong();
    last.finish();

    QSqlQuery& sources = Prepared(QStringLiteral("SELECT source FROM list_source WHERE list_id = ? ORDER BY position"));
    sources.bindValue(0, Long(list.listId));
    if (!Read(sources, reason))
        return std::nullopt;
    while (sources.next())
        list.sources.push_back(ToUtf8(sources.value(0)));
    sources.finish();

    // Every query of every row, oldest first, so that each row's latest comes last.
    QSqlQuery& rows =
        Prepared(QStringLiteral("SELECT n.position, n.number, n.sendable, q.%1 FROM list_number n "
                                "LEFT JOIN number_query q ON q.list_id = n.list_id AND q.position = "
                                "n.position WHERE n.list_id = ? ORDER BY n.position, q.asked_at")
                     .arg(QString::fromLatin1(kResultColumns).replace(QLatin1String(", "), QLatin1String(", q."))));
    rows.bindValue(0, Long(list.listId));
    if (!Read(rows, reason))
        return std::nullopt;
    while (rows.next()) {
        int position = rows.value(0).toInt();
        if (list.rows.empty() || static_cast<int>(list.rows.size()) - 1 != position) {
            list.rows.resize(static_cast<size_t>(position) + 1);
            list.rows.back().number = ToGbk(rows.value(1));
            list.rows.back().sendable = rows.value(2).toInt() != 0;
        }
        if (!rows.value(3).isNull())
            list.rows.back().latest = ResultAt(rows, 3);
    }
    rows.finish();
    return list;
}

std::optional<std::vector<int32_t>> HistoryTables::UnansweredRows(int64_t listId, std::string* reason) {
    QSqlQuery& query = Prepared(QStringLiteral(
        "SELECT n.position FROM list_number n WHERE n.list_id = ? AND NOT EXISTS (SELECT 1 FROM number_query q "
        "WHERE q.list_id = n.list_id AND q.position = n.position AND q.answered = 1) ORDER BY n.position"));
    query.bindValue(0, Long(listId));
    if (!Read(query, reason))
        return std::nullopt;
    std::vector<int32_t> rows;
    while (query.next())
        rows.push_back(query.value(0).toInt());
    query.finish();
    return rows;
}

std::optional<std::vector<StoredEntry>> HistoryTables::Trace(const std::string& numberGbk, std::string* reason) {
    QSqlQuery& query = Prepared(QStringLiteral("SELECT entry_time, description, first_seen FROM trace_entry "
                                               "WHERE number = ? ORDER BY entry_time DESC, first_seen DESC"));
    query.bindValue(0, FromGbk(numberGbk));
    if (!Read(query, reason))
        return std::nullopt;
    std::vector<StoredEntry> entries;
    while (query.next()) {
        StoredEntry entry;
        entry.time = ToGbk(query.value(0));
        entry.description = ToGbk(query.value(1));
        entry.firstSeenMs = query.value(2).toLongLong();
        entries.push_back(std::move(entry));
    }
    query.finish();
    return entries;
}

std::optional<FoundQueries> HistoryTables::PreviousQueries(std::span<const std::string> numbersGbk,
                                                           std::string* reason) {
    FoundQueries results;
    // A number asked about daily has a row for every day, and only its latest answered one
    // is wanted. In the process, one number at a time finds it through the index on
    // (number, asked_at) from the newest end, whatever the depth; a server is asked for many
    // numbers per round trip and leaves out the older rows itself.
    const bool oneByOne = database_.driver() == Driver::Sqlite;
    const size_t perLookup = oneByOne ? 1 : kNumbersPerLookup;
    const QString columns = QLatin1String(kResultColumns);
    const QString oneNumber = QStringLiteral("SELECT number, %1 FROM number_query WHERE number = ? AND answered = 1 "
                                             "ORDER BY asked_at DESC LIMIT 1")
                                  .arg(columns);
    // One read transaction for all of them: each statement outside one locks and reads
    // the file's header anew.
    if (oneByOne && !database_.Begin()) {
        *reason = database_.ReasonOf(database_.lastError());
        return std::nullopt;
    }
    for (size_t first = 0; first < numbersGbk.size(); first += perLookup) {
        size_t count = std::min(perLookup, numbersGbk.size() - first);
        std::unordered_map<std::string, std::vector<size_t>> indexOf;
        for (size_t i = first; i < first + count; ++i)
            indexOf[numbersGbk[i]].push_back(i);
        QSqlQuery& query =
            oneByOne ? Prepared(oneNumber)
                     : Prepared(QStringLiteral("SELECT number, %1 FROM number_query q WHERE number IN %2 AND "
                                               "answered = 1 AND NOT EXISTS (SELECT 1 FROM number_query later WHERE "
                                               "later.number = q.number AND later.answered = 1 AND later.asked_at > "
                                               "q.asked_at) ORDER BY number, asked_at")
                                    .arg(columns, Placeholders(static_cast<int>(count))));
        for (size_t i = 0; i < count; ++i)
            query.bindValue(static_cast<int>(i), FromGbk(numbersGbk[first + i]));
        if (!Read(query, reason)) {
            if (oneByOne)
                database_.Rollback();
            return std::nullopt;
        }
        while (query.next()) {
            auto found = indexOf.find(ToGbk(query.value(0)));
            if (found == indexOf.end())
                continue;
            QueryResult result = ResultAt(query, 1);
            for (size_t index : found->second)
                results.emplace_back(index, result);
        }
        query.finish();
    }
    if (oneByOne && !database_.Commit()) {
        *reason = database_.ReasonOf(database_.lastError());
        return std::nullopt;
    }
    // A server answers each round trip in number order; one number at a time is in place already.
    if (!oneByOne)
        std::stable_sort(results.begin(), results.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return results;
}

} // namespace history
