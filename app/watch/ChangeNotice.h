#pragma once

// The desktop notification after a batch or a refresh: how many rows turned 异常, 停滞 or
// 已签收 (a row turned when its query changed it, see ChangeRule.h). Other changes are
// left to the list's marks: they need no one's attention away from the window.

#include "app/rows/RowStatus.h"

#include <optional>
#include <span>
#include <string>

namespace app {

struct ChangeNotice {
    std::string summaryUtf8;
    std::string bodyUtf8; // "异常 2 个，停滞 1 个，已签收 5 个", leaving out the statuses no row turned
};

// The notice for the new statuses of the rows that changed; nullopt when none of them
// turned 异常, 停滞 or 已签收.
std::optional<ChangeNotice> ChangeNoticeFor(std::span<const RowStatus> changedTo);

} // namespace app
