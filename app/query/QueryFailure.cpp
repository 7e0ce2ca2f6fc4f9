/*
 * Turns the outcome of one request into the reason text a failed row shows. RequestFailed decides
 * whether the request failed at all. FailureReason names a transport failure first and turns to
 * the HTTP status only when there was none. The other functions build the fixed reasons for a
 * reply without trace fields, for a service never reached, and for a trace kept from an earlier
 * answer.
 */
#include "QueryFailure.h"

namespace app {
namespace {

// The detail follows a full-width colon only when there is one, so an empty detail leaves the bare
// reason.
std::string WithDetail(std::string reason, const std::string& detail) {
    if (!detail.empty())
        reason += "：" + detail;
    return reason;
}

// What an HTTP status that is not a success says, in the user's words.
std::string HttpStatusWords(int32_t status) {
    switch (status) {
    case 400:
        return "服务不接受这个请求";
    case 401:
    case 403:
        return "服务拒绝访问";
    case 404:
        return "服务上没有查询地址";
    case 408:
        return "服务等待请求超时";
    case 429:
        return "服务请求过多，暂不受理";
    case 500:
        return "服务内部出错";
    case 502:
    case 504:
        return "服务的网关出错";
    case 503:
        return "服务暂时不可用";
    default:
        break;
    }
    // Codes without their own words fall into bands. FailureReason calls this only for 300 and up,
    // so below 400 reads as a redirect, 4xx as a refusal and the rest as a service error; for
    // example, 418 gives the refusal words.
    if (status < 400)
        return "服务要求转到别的地址";
    if (status < 500)
        return "服务拒绝了请求";
    return "服务出错";
}

} // namespace

bool RequestFailed(const WebPageOutcome& outcome) {
    return outcome.failure != WebPageFailure::None || outcome.httpStatus >= 300;
}

std::string FailureReason(const WebPageOutcome& outcome) {
    switch (outcome.failure) {
    case WebPageFailure::None:
        break;
    case WebPageFailure::Connect:
        // The detail already says what the connection attempt met.
        return outcome.detail.empty() ? "无法连接查询服务" : outcome.detail;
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
    // Reached only when the failure is None; for example, status 429 gives its words followed by "
    // (HTTP 429)".
    if (outcome.httpStatus >= 300)
        return HttpStatusWords(outcome.httpStatus) + " (HTTP " + std::to_string(outcome.httpStatus) + ")";
    return {};
}

std::string NoTraceFieldsReason() { return "回复中没有查询结果"; }

std::string UnreachableServiceReason(std::string_view address, const std::string& detail) {
    return WithDetail("无法连接查询服务 " + std::string(address), detail);
}

std::string OldTraceNote(std::time_t answeredAt) {
    std::tm local{};
    // The buffer starts empty, so a time that cannot be converted leaves the note without a time.
    char when[32] = "";
    if (::localtime_r(&answeredAt, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return std::string("轨迹是 ") + when + " 查到的旧结果；";
}

} // namespace app
