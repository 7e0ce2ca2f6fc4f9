#include "ChangeNotice.h"

#include <algorithm>

namespace app {
namespace {

// In the order the notice names them: what needs doing first.
constexpr RowStatus kNoticed[] = {RowStatus::Exception, RowStatus::Stalled, RowStatus::Signed};

} // namespace

std::optional<ChangeNotice> ChangeNoticeFor(std::span<const RowStatus> changedTo) {
    std::string body;
    for (RowStatus status : kNoticed) {
        auto count = std::count(changedTo.begin(), changedTo.end(), status);
        if (count == 0)
            continue;
        if (!body.empty())
            body += "，";
        body += std::string(StatusName(status)) + " " + std::to_string(count) + " 个";
    }
    if (body.empty())
        return std::nullopt;
    return ChangeNotice{"单号状态有变化", body};
}

} // namespace app
