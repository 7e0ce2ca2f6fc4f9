#pragma once

// The store's statements over an open database: the writes of one commit and the reads,
// in portable SQL with every value bound. Rows go in many to a statement, so that a
// server is asked once per hundred rows rather than once per row; the statements of each
// shape are prepared once per store. Used on the database's thread only.

#include "Database.h"
#include "PendingWrite.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace history {

class HistoryTables {
public:
    explicit HistoryTables(Database& database) : database_(database) {}

    enum class Outcome { Committed, TryAgain, Failed };
    // Commits the writes in one transaction; nothing of them is kept unless Committed.
    // TryAgain: the server ended the transaction to resolve a conflict with another
    // desktop's; Failed: the database refused, with the reason in *reason.
    Outcome Write(std::span<const PendingWrite> writes, std::string* reason);

    std::optional<RestoredList> LastList(const std::string& desktop, std::string* reason);
    std::optional<std::vector<int32_t>> UnansweredRows(int64_t listId, std::string* reason);
    std::optional<std::vector<StoredEntry>> Trace(const std::string& numberGbk, std::string* reason);
    std::optional<FoundQueries> PreviousQueries(std::span<const std::string> numbersGbk, std::string* reason);

private:
    // One row's values in a multi-row statement. Values are bound by name: for a position,
    // Qt formats a new name string with every value bound.
    class RowValues {
    public:
        RowValues(QSqlQuery& query, const QString* names) : query_(query), names_(names) {}
        void set(int column, const QVariant& value) const { query_.bindValue(names_[column], value); }

    private:
        QSqlQuery& query_;
        const QString* names_; // the row's first placeholder
    };

    // Inserts `rowCount` rows of `columns` (comma-separated, `columnCount` of them), asking
    // bind(RowValues, row) to bind each row's values; rows that already exist are kept as
    // they are.
    template <class Bind>
    bool InsertRows(const char* table, const char* columns, int columnCount, size_t rowCount, Bind bind);
    // The statement that inserts `rows` rows into the table, prepared on first use.
    QSqlQuery& Insert(const char* table, const char* columns, int columnCount, size_t rows);
    QSqlQuery& Prepared(const QString& sql);
    bool Fail(const QSqlQuery& query);
    bool Read(QSqlQuery& query, std::string* reason);

    Database& database_;
    std::map<QString, QSqlQuery> prepared_;
    std::map<std::pair<std::string_view, size_t>, QSqlQuery*> inserts_; // into prepared_
    std::vector<QString> names_;                                        // ":v0", ":v1", ... of the inserts

    QSqlError failure_;
};

} // namespace history
