/*
 * Passes one answer through the stall rule, then compares the result with the number's previous
 * query; the compared status is the one after the stall rule, not the raw one.
 */
#include "AnswerWatch.h"

#include "StallRule.h"

#include "runtime/Gbk.h"

namespace app {

WatchedAnswer WatchAnswer(RowStatus status, std::string_view reasonGbk, std::string_view latestEntryTime,
                          std::string_view traceCellGbk, const std::optional<QueryGist>& previous, int32_t stalledDays,
                          std::chrono::sys_seconds now) {
    WatchedAnswer watched{status, std::string(reasonGbk), std::nullopt};
    StallVerdict verdict = ApplyStallRule(status, DaysSinceEntry(latestEntryTime, now), stalledDays);
    if (verdict.status == RowStatus::Stalled) {
        watched.status = verdict.status;
        // The verdict's reason is UTF-8, while the row keeps GBK.
        watched.reasonGbk = rt::Utf8ToGbk(verdict.reasonUtf8);
    }
    // A row that just turned 停滞 therefore counts as changed, and the trace cell is what is
    // compared as the latest entry.
    if (IsChange(previous, {watched.status, std::string(traceCellGbk)}))
        watched.changedFrom = previous->status;
    return watched;
}

} // namespace app
