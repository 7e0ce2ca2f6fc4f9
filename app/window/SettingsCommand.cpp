/*
 * Maps the stored settings onto the dialog's fields and back, using one flat value layout. The
 * limit settings come first, the service address sits at index LimitSettings().size(), and the
 * watch settings follow. SettingsFields, CheckSettings and StoreSettings all rely on this layout;
 * with 3 limits and 2 watch settings there are 6 values, the service address is values[3], and the
 * watch settings are values[4] and values[5].
 */
#include "SettingsCommand.h"

#include "app/query/QuerySettings.h"
#include "app/query/ServiceAddress.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowCaption.h"
#include "app/watch/WatchSettings.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Settings.h"
#include "runtime/window/WindowGates.h"

namespace app {
namespace {

constexpr const char kTitle[] = "设置";
constexpr const char kServiceRefusal[] = "服务地址须为 主机 或 主机:端口（端口 1 到 65535）";
constexpr const char kNotStored[] = "设置未能保存：配置文件夹不可写";

// With low 1 and high 8 the result is the label followed by "（1–8）". Only the ratePerSecond field
// adds "，0 为不限" before the closing bracket.
std::string Label(const LimitSetting& setting) {
    std::string label =
        std::string(setting.label) + "（" + std::to_string(setting.low) + "–" + std::to_string(setting.high);
    if (setting.field == &QueryLimits::ratePerSecond)
        label += "，0 为不限";
    return label + "）";
}

} // namespace

std::vector<units::SettingsField> SettingsFields() {
    std::vector<units::SettingsField> fields;
    for (const LimitSetting& setting : LimitSettings())
        fields.push_back({Label(setting), rt::ReadSetting(setting.key).value_or(std::to_string(setting.fallback))});
    std::string serviceLabel = "服务地址（空：";
    serviceLabel.append(kDefaultServiceAddress).append("；环境变量 ").append(kServiceVariable).append(" 优先）");
    fields.push_back({serviceLabel, rt::ReadSetting(kServiceSettingKey).value_or("")});
    for (const WatchSetting& setting : WatchSettingList())
        fields.push_back({std::string(setting.label) + WatchSettingRange(setting),
                          rt::ReadSetting(setting.key).value_or(std::to_string(setting.fallback))});
    return fields;
}

rt::Status CheckSettings(const std::vector<std::string>& values) {
    auto limits = LimitSettings();
    auto watch = WatchSettingList();
    const size_t service = limits.size();
    // A count that does not match the layout is refused with the service-address message.
    if (values.size() != limits.size() + 1 + watch.size())
        return rt::Status::Error(kServiceRefusal);
    for (size_t i = 0; i < limits.size(); ++i)
        if (auto limit = ParseLimit(limits[i], values[i]); !limit)
            return limit.status();
    // An empty service address is accepted and stored as empty.
    if (!values[service].empty() && !ParseServiceAddress(values[service]))
        return rt::Status::Error(kServiceRefusal);
    for (size_t i = 0; i < watch.size(); ++i)
        if (auto setting = ParseWatchSetting(watch[i], values[service + 1 + i]); !setting)
            return setting.status();
    return rt::Status::Ok();
}

bool StoreSettings(const std::vector<std::string>& values) {
    auto limits = LimitSettings();
    auto watch = WatchSettingList();
    const size_t service = limits.size();
    if (values.size() != limits.size() + 1 + watch.size())
        return false;
    bool stored = true;
    for (size_t i = 0; i < limits.size(); ++i)
        stored = rt::WriteSetting(limits[i].key, values[i]) && stored;
    stored = rt::WriteSetting(kServiceSettingKey, values[service]) && stored;
    for (size_t i = 0; i < watch.size(); ++i)
        stored = rt::WriteSetting(watch[i].key, values[service + 1 + i]) && stored;
    return stored;
}

std::optional<int64_t> OnSettingsChosen(std::span<const uint64_t>) {
    // The dialog keeps the values while the check answers a refusal, and shows it.
    auto check = [](const std::vector<std::string>& values) { return CheckSettings(values).message(); };
    auto values = units::ShowSettingsDialog(kTitle, SettingsFields(), check);
    if (values && !StoreSettings(*values)) {
        SetCaption(rt::Utf8ToGbk(kNotStored));
    }
    return std::nullopt;
}

} // namespace app
