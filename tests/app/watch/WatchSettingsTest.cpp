// The settings of watching parcels over days: their ranges (with 0 turning the refresh
// off), the stored values with defaults, and a bad stored value.

#include "app/watch/WatchSettings.h"

#include "runtime/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace app_testing {
namespace {

const app::WatchSetting& Setting(const char* key) {
    for (const app::WatchSetting& setting : app::WatchSettingList())
        if (std::string_view(setting.key) == key)
            return setting;
    throw std::logic_error(key);
}

TEST(WatchSettings, ValuesOutsideTheRangeAreRefusedWithIt) {
    struct Case {
        const char* key;
        const char* text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"stalled_days", "1", 1},          {"stalled_days", "30", 30},
        {"stalled_days", "0", {}},         {"stalled_days", "31", {}},
        {"stalled_days", " 3", {}},        {"stalled_days", "", {}},
        {"refresh_minutes", "0", 0},       {"refresh_minutes", "10", 10},
        {"refresh_minutes", "1440", 1440}, {"refresh_minutes", "9", {}},
        {"refresh_minutes", "1441", {}},   {"refresh_minutes", "-10", {}},
        {"refresh_minutes", "00", 0},      {"refresh_minutes", "99999999999", {}},
    };
    for (const Case& c : cases) {
        auto value = app::ParseWatchSetting(Setting(c.key), c.text);
        EXPECT_EQ(value ? std::optional(*value) : std::nullopt, c.value) << c.key << " " << c.text;
        EXPECT_EQ(value.message().empty(), c.value.has_value()) << value.message();
    }
    EXPECT_EQ(app::ParseWatchSetting(Setting("stalled_days"), "0").message(), "停滞提醒天数须为 1 到 30 之间的整数");
    EXPECT_EQ(app::ParseWatchSetting(Setting("refresh_minutes"), "5").message(),
              "自动刷新间隔（分钟）须为 0（关闭）或 10 到 1440 之间的整数");
    EXPECT_EQ(app::WatchSettingRange(Setting("stalled_days")), "（1–30）");
    EXPECT_EQ(app::WatchSettingRange(Setting("refresh_minutes")), "（0 为关闭，或 10–1440）");
}

TEST(WatchSettings, DefaultsStoredValuesAndABadStoredValue) {
    const std::string file = rt::UserConfigFolder() + "/parcelq.ini";
    std::remove(file.c_str());
    auto defaults = app::StoredWatchSettings();
    ASSERT_TRUE(defaults) << defaults.message();
    EXPECT_EQ(defaults->stalledDays, 3);
    EXPECT_EQ(defaults->refreshMinutes, 0);

    rt::WriteSetting("stalled_days", "7");
    rt::WriteSetting("refresh_minutes", "30");
    auto stored = app::StoredWatchSettings();
    ASSERT_TRUE(stored) << stored.message();
    EXPECT_EQ(stored->stalledDays, 7);
    EXPECT_EQ(stored->refreshMinutes, 30);

    rt::WriteSetting("refresh_minutes", "often");
    auto bad = app::StoredWatchSettings();
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.message(), "自动刷新间隔（分钟）须为 0（关闭）或 10 到 1440 之间的整数");
    std::remove(file.c_str());
}

} // namespace
} // namespace app_testing
