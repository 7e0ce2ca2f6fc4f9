#pragma once

// watch/ — the watching rules: stalled parcels, what changed, the 筛选 choices, refresh and notice.
//
// The watching rules over the batches of the list. At a batch's start the previous query of
// each of its numbers is read from the history, once, before the batch records anything,
// and the marks of the batch before are cleared. Each answer then passes the stall rule and
// is compared with its number's previous query before it reaches its row (see
// AnswerWatch.h). When the batch ends, the changed rows are counted for the caption and
// the desktop notification names the rows that turned 异常, 停滞 or 已签收.
//
// Main thread only.

#include "ChangeMarks.h"
#include "ChangeRule.h"
#include "app/rows/RowStatus.h"

#include "runtime/files/Status.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

struct RowAnswer;
class RowTable;
class ToolHistory;

struct WatchSetting;

// The setting 停滞提醒天数 (its key, label and range).
const WatchSetting& StalledDaysSetting();
// The stored 停滞提醒天数, the default when none is stored, or the reason the stored
// value is bad.
rt::Result<int32_t> StoredStalledDays();

class BatchWatch {
public:
    // Batches from now on stall rows after `days` days instead of the stored setting.
    void overrideStalledDays(int32_t days) { stalledDaysOverride_ = days; }
    // No desktop notification after a batch (a script's run prints its rows instead).
    void turnNoticesOff() { notices_ = false; }

    // A batch over `batchRows` of `rows` starts. Answers the rows marked by the batch
    // before (their marks are gone now, so the list shows them again), or the reason the
    // stored days setting is bad; then nothing changes.
    rt::Result<std::vector<int32_t>> begin(const RowTable& rows, std::span<const int32_t> batchRows,
                                           ToolHistory& history);
    // The list's rows were replaced: no row is marked, and no previous query is known.
    void clear(int32_t rowCount);

    // The answer for `row` as the rules make it: `answer` itself, or the copy in `watched`
    // when the stall rule changed its status and reason. Marks the row when it changed.
    const RowAnswer& apply(int32_t row, const RowAnswer& answer, std::optional<RowAnswer>& watched);

    std::optional<RowStatus> changedFrom(int32_t row) const { return marks_.changedFrom(row); }
    int32_t changedCount() const { return marks_.count(); }
    // After a batch: the notification of the rows that turned 异常, 停滞 or 已签收, if any.
    void notifyChanges(const RowTable& rows) const;

private:
    std::optional<int32_t> stalledDaysOverride_;
    int32_t stalledDays_ = 3;
    bool notices_ = true;
    std::unordered_map<int32_t, QueryGist> previous_; // by row: the number's previous query
    std::vector<int32_t> markedRows_;                 // the rows marked, in the order they were
    ChangeMarks marks_;
};

} // namespace app
