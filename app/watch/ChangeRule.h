#pragma once

// What changed since a number's previous query. A query that brought an answer (a trace,
// or the service's word that there is none) is compared with the number's previous
// answered query: a different status or a different latest entry marks the row changed
// until the next batch. A number asked for the first time has nothing to compare with,
// and a query that failed says nothing new about the parcel, so neither is a change.

#include "app/rows/RowStatus.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Whether the query brought an answer that a later one can be compared with.
bool IsAnswer(RowStatus status);

// Whether `current` differs from `previous` (the number's previous answered query, if any).
bool IsChange(const std::optional<QueryGist>& previous, const QueryGist& current);

// The tooltip line of a changed row: "有更新：<before> → <after>" (UTF-8).
std::string ChangeTipLine(RowStatus before, RowStatus after);

} // namespace app
