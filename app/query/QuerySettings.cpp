/*
 * Reads, checks and stores the batch limits, and resolves the service address. One table of limit
 * descriptors drives parsing, loading and saving through the QueryLimits member pointer each entry
 * holds. The service address is looked at only after the request-deadline variable has been
 * accepted, so a bad deadline is reported first.
 */
#include "QuerySettings.h"

#include "ServiceAddress.h"

#include "runtime/Settings.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {

// Each row holds the store key, the label, the command-line option, the inclusive range, the
// default and the QueryLimits member it fills; LimitSettings hands them out in this order.
constexpr LimitSetting kLimitSettings[] = {
    {"parallel", "同时查询数", "--parallel", 1, 16, 4, &QueryLimits::parallel},
    {"rate", "每秒请求上限", "--rate", 0, 1000, 0, &QueryLimits::ratePerSecond},
    {"retries", "重试次数", "--retries", 0, 10, 2, &QueryLimits::retries},
};

} // namespace

std::span<const LimitSetting> LimitSettings() { return kLimitSettings; }

rt::Result<int32_t> ParseLimit(const LimitSetting& setting, std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // Only plain decimal digits pass, so a sign, spaces or empty text never reach from_chars. A
    // digit string beyond the int32 range makes from_chars fail, and it too ends in the range
    // message.
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) {
        auto [stop, status] = std::from_chars(text.data(), end, value);
        if (status == std::errc() && stop == end && value >= setting.low && value <= setting.high)
            return value;
    }
    return rt::Status::Error(std::string(setting.label) + "须为 " + std::to_string(setting.low) + " 到 " +
                             std::to_string(setting.high) + " 之间的整数");
}

rt::Result<QueryLimits> StoredLimits() {
    QueryLimits limits;
    // Each field gets its default first, so an absent key keeps it; the first stored value that
    // does not parse ends the whole load with its reason.
    for (const LimitSetting& setting : kLimitSettings) {
        limits.*setting.field = setting.fallback;
        if (auto text = rt::ReadSetting(setting.key)) {
            auto value = ParseLimit(setting, *text);
            if (!value)
                return value.status();
            limits.*setting.field = *value;
        }
    }
    return limits;
}

bool StoreLimits(const QueryLimits& limits) {
    bool stored = true;
    for (const LimitSetting& setting : kLimitSettings)
        stored = rt::WriteSetting(setting.key, std::to_string(limits.*setting.field)) && stored;
    return stored;
}

rt::Status RequestDeadlineUsable() {
    const char* text = std::getenv(std::string(kRequestDeadlineVariable).c_str());
    if (!text)
        return rt::Status::Ok();
    const std::string_view value(text);
    int64_t milliseconds = 0;
    // With seven digits at most, the value cannot overflow int64. For example, "3600001" has seven
    // digits but exceeds the longest deadline and is refused.
    if (!value.empty() && value.size() <= 7 && value.find_first_not_of("0123456789") == std::string_view::npos) {
        std::from_chars(value.data(), value.data() + value.size(), milliseconds);
        if (milliseconds >= 1 && milliseconds <= kLongestRequestDeadlineMs)
            return rt::Status::Ok();
    }
    return rt::Status::Error(std::string(kRequestDeadlineVariable) + " 设置无效（“" + std::string(value) +
                             "”）：须为 1 到 " + std::to_string(kLongestRequestDeadlineMs) + " 之间的整数（毫秒）");
}

rt::Result<std::string> ConfiguredServiceAddress() {
    if (rt::Status deadline = RequestDeadlineUsable(); !deadline)
        return deadline;
    // A stored, non-empty address is used only while the environment variable is absent; otherwise
    // the environment (or its default) decides.
    if (!std::getenv(std::string(kServiceVariable).c_str())) {
        if (auto stored = rt::ReadSetting(kServiceSettingKey); stored && !stored->empty()) {
            return ParseServiceAddress(*stored, "设置中的服务地址无效");
        }
    }
    return ServiceAddressFromEnvironment();
}

} // namespace app
