/*
 * Keeps each batch's watching state. begin fixes the stall days, with the override first and the
 * store second, and loads each batch row's previous query from the history. apply runs each answer
 * through WatchAnswer and marks the rows that changed. notifyChanges turns the marked rows'
 * current statuses into one desktop notice. begin has to come before apply for a batch, because
 * apply uses the previous queries and days that only begin sets; clear drops them when the list is
 * replaced.
 */
#include "BatchWatch.h"

#include "AnswerWatch.h"
#include "ChangeNotice.h"
#include "WatchClock.h"
#include "WatchSettings.h"
#include "app/rows/RowTable.h"
#include "app/rows/ToolHistory.h"

#include "runtime/DesktopNotification.h"
#include "runtime/Settings.h"

#include <algorithm>
#include <string_view>

namespace app {

const WatchSetting& StalledDaysSetting() {
    std::span<const WatchSetting> list = WatchSettingList();
    // The table holds exactly one entry whose member pointer is stalledDays, so the search always
    // lands on it.
    return *std::find_if(list.begin(), list.end(),
                         [](const WatchSetting& s) { return s.field == &WatchSettings::stalledDays; });
}

rt::Result<int32_t> StoredStalledDays() {
    // Only this setting: a bad refresh interval has nothing to do with a batch.
    const WatchSetting& setting = StalledDaysSetting();
    auto text = rt::ReadSetting(setting.key);
    // An absent key gives the fallback of 3; a stored but unreadable text returns the parse
    // refusal instead.
    return text ? ParseWatchSetting(setting, *text) : rt::Result<int32_t>(setting.fallback);
}

rt::Result<std::vector<int32_t>> BatchWatch::begin(const RowTable& rows, std::span<const int32_t> batchRows,
                                                   ToolHistory& history) {
    if (stalledDaysOverride_) {
        stalledDays_ = *stalledDaysOverride_;
    } else {
        auto stored = StoredStalledDays();
        if (!stored)
            return stored.status();
        stalledDays_ = *stored;
    }
    std::vector<std::string> numbers;
    numbers.reserve(batchRows.size());
    for (int32_t row : batchRows)
        numbers.emplace_back(rows.number(row));
    previous_.clear();
    // The history answers by index into `numbers`, which lines up with batchRows; each index is
    // mapped back to its row, and any index out of range is dropped.
    for (auto& [index, gist] : history.previousQueries(numbers))
        if (index < batchRows.size())
            previous_.insert_or_assign(batchRows[index], std::move(gist));
    // A moved-from vector is valid but unspecified, hence the clear that follows.
    std::vector<int32_t> unmarked = std::move(markedRows_);
    markedRows_.clear();
    marks_.reset(rows.size());
    return unmarked;
}

void BatchWatch::clear(int32_t rowCount) {
    previous_.clear();
    markedRows_.clear();
    marks_.reset(rowCount);
}

const RowAnswer& BatchWatch::apply(int32_t row, const RowAnswer& answer, std::optional<RowAnswer>& watched) {
    auto previous = previous_.find(row);
    std::optional<QueryGist> before;
    if (previous != previous_.end())
        before = previous->second;
    // As the row will hold it: the newest entry's time, or the stored one of a restored answer.
    const std::string_view latest = answer.entries.empty() ? answer.latestEntryTime : answer.entries.front().time;
    WatchedAnswer verdict =
        WatchAnswer(answer.status, answer.reason, latest, answer.trace, before, stalledDays_, WatchNow());
    if (verdict.changedFrom) {
        const bool markedBefore = marks_.changedFrom(row).has_value();
        marks_.mark(row, *verdict.changedFrom);
        // Push only on a row's first mark, so markedRows_ lists each row once; the second check
        // skips rows that mark ignored as out of range.
        if (!markedBefore && marks_.changedFrom(row))
            markedRows_.push_back(row);
    }
    // Nothing changed by the stall rule: hand back the caller's answer without a copy.
    if (verdict.status == answer.status && verdict.reasonGbk == answer.reason)
        return answer;
    watched.emplace(answer);
    watched->status = verdict.status;
    watched->reason = std::move(verdict.reasonGbk);
    return *watched;
}

void BatchWatch::notifyChanges(const RowTable& rows) const {
    if (!notices_)
        return;
    std::vector<RowStatus> changedTo;
    changedTo.reserve(markedRows_.size());
    for (int32_t row : markedRows_)
        changedTo.push_back(rows.status(row));
    if (auto notice = ChangeNoticeFor(changedTo))
        rt::ShowDesktopNotification(notice->summaryUtf8, notice->bodyUtf8);
}

} // namespace app
