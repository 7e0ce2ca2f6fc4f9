/*
 * A transport failure takes precedence; otherwise any HTTP status of 300 or above counts as a
 * failure, redirects included.
 */
#include "QueryFailure.h"

namespace app {
namespace {

std::string WithDetail(std::string reason, const std::string& detail) {
    if (!detail.empty())
        reason += "：" + detail;
    return reason;
}

} // namespace

bool RequestFailed(const WebPageOutcome& outcome) {
    return outcome.failure != WebPageFailure::None || outcome.httpStatus >= 300;
}

// Every failure kind except None returns inside the switch; None falls through to the status
// check, so status 404 gives the HTTP text with 404 and 200 gives an empty reason.
std::string FailureReason(const WebPageOutcome& outcome) {
    switch (outcome.failure) {
    case WebPageFailure::None:
        break;
    case WebPageFailure::Connect:
        // The detail already says what the connection attempt met.
        return outcome.detail.empty() ? "无法连接服务" : outcome.detail;
    case WebPageFailure::Timeout:
        return "服务响应超时";
    case WebPageFailure::TooLarge:
        return "回复过大";
    case WebPageFailure::Cut:
        return WithDetail("回复不完整", outcome.detail);
    case WebPageFailure::Stopped:
        return "查询已停止";
    case WebPageFailure::Other:
        return WithDetail("请求失败", outcome.detail);
    }
    if (outcome.httpStatus >= 300)
        return "服务返回 HTTP " + std::to_string(outcome.httpStatus);
    return {};
}

std::string NoTraceFieldsReason() { return "回复中没有查询结果"; }

} // namespace app
