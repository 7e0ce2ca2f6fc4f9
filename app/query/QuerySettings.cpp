#include "QuerySettings.h"

#include "ServiceAddress.h"

#include "runtime/Settings.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {

constexpr LimitSetting kLimitSettings[] = {
    {"parallel", "同时查询数", "--parallel", 1, 16, 4, &QueryLimits::parallel},
    {"rate", "每秒请求上限", "--rate", 0, 1000, 0, &QueryLimits::ratePerSecond},
    {"retries", "重试次数", "--retries", 0, 10, 2, &QueryLimits::retries},
};

} // namespace

std::span<const LimitSetting> LimitSettings() { return kLimitSettings; }

std::optional<int32_t> ParseLimit(const LimitSetting& setting, std::string_view text, std::string* error) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) {
        auto [stop, status] = std::from_chars(text.data(), end, value);
        if (status == std::errc() && stop == end && value >= setting.low && value <= setting.high)
            return value;
    }
    if (error)
        *error = std::string(setting.label) + "须为 " + std::to_string(setting.low) + " 到 " +
                 std::to_string(setting.high) + " 之间的整数";
    return std::nullopt;
}

std::optional<QueryLimits> StoredLimits(std::string* error) {
    QueryLimits limits;
    for (const LimitSetting& setting : kLimitSettings) {
        limits.*setting.field = setting.fallback;
        if (auto text = rt::ReadSetting(setting.key)) {
            auto value = ParseLimit(setting, *text, error);
            if (!value)
                return std::nullopt;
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

bool RequestDeadlineUsable(std::string* error) {
    const char* text = std::getenv(std::string(kRequestDeadlineVariable).c_str());
    if (!text)
        return true;
    const std::string_view value(text);
    int64_t milliseconds = 0;
    if (!value.empty() && value.size() <= 7 && value.find_first_not_of("0123456789") == std::string_view::npos) {
        std::from_chars(value.data(), value.data() + value.size(), milliseconds);
        if (milliseconds >= 1 && milliseconds <= kLongestRequestDeadlineMs)
            return true;
    }
    if (error)
        *error = std::string(kRequestDeadlineVariable) + " 设置无效（“" + std::string(value) + "”）：须为 1 到 " +
                 std::to_string(kLongestRequestDeadlineMs) + " 之间的整数（毫秒）";
    return false;
}

std::optional<std::string> ConfiguredServiceAddress(std::string* error) {
    if (!RequestDeadlineUsable(error))
        return std::nullopt;
    if (!std::getenv(std::string(kServiceVariable).c_str())) {
        if (auto stored = rt::ReadSetting(kServiceSettingKey); stored && !stored->empty()) {
            return ParseServiceAddress(*stored, error, "设置中的服务地址无效");
        }
    }
    return ServiceAddressFromEnvironment(error);
}

} // namespace app
