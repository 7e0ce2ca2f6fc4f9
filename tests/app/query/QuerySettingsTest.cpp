// The batch's settings: values in range are taken, anything else is refused with the
// range; the stored ones apply with defaults for the rest; the environment's service
// address wins over the stored one.

#include "app/query/QuerySettings.h"

#include "runtime/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace app_testing {
namespace {

// Looks a LimitSetting up by key. An unknown key throws logic_error naming it, so a mistyped key
// errors the test instead of returning a bad reference.
const app::LimitSetting& Setting(const char* key) {
    for (const app::LimitSetting& setting : app::LimitSettings())
        if (std::string_view(setting.key) == key)
            return setting;
    throw std::logic_error(key);
}

// ParseLimit accepts only plain decimal digits within the setting's inclusive range, and leading
// zeros pass ("04" gives 4). A sign, a trailing space, a decimal point, empty text and values
// beyond int32 are refused.
TEST(QuerySettings, ValuesOutsideTheRangeAreRefusedWithIt) {
    struct Case {
        const char* key;
        const char* text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"parallel", "1", 1},   {"parallel", "16", 16},         {"parallel", "0", {}},
        {"parallel", "17", {}}, {"parallel", "4 ", {}},         {"parallel", "+4", {}},
        {"parallel", "", {}},   {"parallel", "04", 4},          {"rate", "0", 0},
        {"rate", "1000", 1000}, {"rate", "1001", {}},           {"rate", "-1", {}},
        {"retries", "0", 0},    {"retries", "10", 10},          {"retries", "11", {}},
        {"retries", "2.5", {}}, {"retries", "99999999999", {}},
    };
    for (const Case& c : cases) {
        auto value = app::ParseLimit(Setting(c.key), c.text);
        // A successful parse carries an empty message; a refusal carries a non-empty one and no
        // value.
        EXPECT_EQ(value ? std::optional(*value) : std::nullopt, c.value) << c.key << " " << c.text;
        EXPECT_EQ(value.message().empty(), c.value.has_value()) << value.message();
    }
    // The refusal names the setting and its range, here 1 to 16.
    EXPECT_EQ(app::ParseLimit(Setting("parallel"), "0").message(), "同时查询数须为 1 到 16 之间的整数");
}

// The test program's own settings folder, emptied around each test.
class StoredSettings : public ::testing::Test {
protected:
    // Removes the stored ini file and remembers PARCEL_SERVICE, because these tests change both
    // and TearDown must put the variable back.
    void SetUp() override {
        std::remove((rt::UserConfigFolder() + "/parcelq.ini").c_str());
        if (const char* service = std::getenv("PARCEL_SERVICE"))
            service_ = service;
    }
    void TearDown() override {
        std::remove((rt::UserConfigFolder() + "/parcelq.ini").c_str());
        if (service_)
            ::setenv("PARCEL_SERVICE", service_->c_str(), 1);
        else
            ::unsetenv("PARCEL_SERVICE");
    }
    // Stays empty when the variable was unset before the test, so TearDown unsets it again.
    std::optional<std::string> service_;
};

TEST_F(StoredSettings, DefaultsStoredValuesAndABadStoredValue) {
    // With no stored file, the defaults are parallel 4, rate 0 and retries 2.
    auto defaults = app::StoredLimits();
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->parallel, 4);
    EXPECT_EQ(defaults->ratePerSecond, 0);
    EXPECT_EQ(defaults->retries, 2);

    // The limits are given as {parallel, rate, retries}, the order they are read back in.
    ASSERT_TRUE(app::StoreLimits({8, 0, 5}));
    auto stored = app::StoredLimits();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->parallel, 8);
    EXPECT_EQ(stored->ratePerSecond, 0);
    EXPECT_EQ(stored->retries, 5);

    // One stored value that fails to parse makes StoredLimits fail as a whole with that setting's
    // range message, rather than falling back to its default.
    rt::WriteSetting("rate", "fast");
    auto bad = app::StoredLimits();
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.message(), "每秒请求上限须为 0 到 1000 之间的整数");
}

TEST_F(StoredSettings, TheEnvironmentsServiceAddressWins) {
    ::unsetenv("PARCEL_SERVICE");
    // The built-in address applies when nothing is stored or set. A stored one replaces it, and
    // the environment variable replaces both.
    EXPECT_EQ(app::ConfiguredServiceAddress().value(), "127.0.0.1:7878");
    rt::WriteSetting("service", "tracking.example:8080");
    EXPECT_EQ(app::ConfiguredServiceAddress().value(), "tracking.example:8080");
    ::setenv("PARCEL_SERVICE", "127.0.0.1:9", 1);
    EXPECT_EQ(app::ConfiguredServiceAddress().value(), "127.0.0.1:9");
    ::unsetenv("PARCEL_SERVICE");
    // A stored address containing a path is refused, and the message starts with the
    // invalid-address words.
    rt::WriteSetting("service", "host/path");
    auto refused = app::ConfiguredServiceAddress();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message().rfind("设置中的服务地址无效", 0), 0u) << refused.message();
}

} // namespace
} // namespace app_testing
