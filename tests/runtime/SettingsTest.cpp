// The settings store keeps UTF-8 values in the INI file of the user's configuration
// folder, read afresh on every call.

#include "runtime/Settings.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rt {
namespace {

// Points XDG_CONFIG_HOME at a scratch folder for the test's lifetime.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.ok());
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            previous_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.Path("config").c_str(), 1);
    }
    void TearDown() override {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    ScratchDirectory config_;
    std::optional<std::string> previous_;
};

TEST_F(SettingsTest, ValuesRoundTripExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"同时查询数", "4"},
        {"service", "127.0.0.1:7878"},
        {"folder", "/home/用户/快递 记录, 2026"}, // a comma would read back as a list if unquoted
        {"quoted", "\"a\" = b; c\\d"},
        {"lines", "first\nsecond\ttab"},
        {"padded", "  both ends  "},
        {"empty", ""},
        {"window/lastFolder", "/tmp/x"},
    };
    for (const auto& [key, value] : cases)
        ASSERT_TRUE(WriteSetting(key, value)) << key;
    for (const auto& [key, value] : cases)
        EXPECT_EQ(ReadSetting(key), std::optional<std::string>(value)) << key;
    EXPECT_EQ(ReadSetting("absent"), std::nullopt);
}

TEST_F(SettingsTest, FileLivesInTheConfigFolderOfTheMoment) {
    EXPECT_EQ(UserConfigFolder(), config_.Path("config/parcelq"));
    ASSERT_TRUE(WriteSetting("rate", "10"));
    EXPECT_NE(config_.Read("config/parcelq/parcelq.ini").find("rate=10"), std::string::npos);

    // A hand-edited file is read as written, list-like values included.
    config_.Write("config/parcelq/parcelq.ini", "[General]\nrate=3\nfolder=a, b\n");
    EXPECT_EQ(ReadSetting("rate"), std::optional<std::string>("3"));
    EXPECT_EQ(ReadSetting("folder"), std::optional<std::string>("a, b"));

    // Another configuration folder is another store.
    ScratchDirectory other;
    ::setenv("XDG_CONFIG_HOME", other.Path("config").c_str(), 1);
    EXPECT_EQ(ReadSetting("rate"), std::nullopt);
    EXPECT_EQ(UserConfigFolder(), other.Path("config/parcelq"));
}

TEST_F(SettingsTest, UnwritableFolderIsReported) {
    config_.Write("blocked", "a file where the folder would be");
    ::setenv("XDG_CONFIG_HOME", config_.Path("blocked").c_str(), 1);
    EXPECT_FALSE(WriteSetting("rate", "10"));
    EXPECT_EQ(ReadSetting("rate"), std::nullopt);
}

} // namespace
} // namespace rt
