// Where the history lives: the default file, the setting's forms, and the addresses refused.

#include "app/history/HistoryLocation.h"

#include "runtime/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace history_test {
namespace {

using history::Location;

TEST(HistoryLocation, TheDefaultFileIsInTheUsersDataFolder) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    std::string saved = savedData ? savedData : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(history::DefaultHistoryPath(), "/srv/data/parcelq/history.sqlite");
    // A relative folder is not one the standard allows: the home folder's applies.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(history::DefaultHistoryPath(), std::string(std::getenv("HOME")) + "/.local/share/parcelq/history.sqlite");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(history::DefaultHistoryPath(), std::string(std::getenv("HOME")) + "/.local/share/parcelq/history.sqlite");
    if (savedData)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(HistoryLocation, ReadsOffAFileOrAServerAddress) {
    struct Case {
        const char* text;
        Location::Kind kind;
        const char* path;
        const char* user;
        const char* host;
        int port;
        const char* database;
    };
    const Case cases[] = {
        {"off", Location::Kind::Off, "", "", "", 0, ""},
        {"/data/team/history.sqlite", Location::Kind::File, "/data/team/history.sqlite", "", "", 0, ""},
        {"postgresql://db.local/parcels", Location::Kind::Server, "", "", "db.local", 0, "parcels"},
        {"postgresql://clerk@10.0.0.5:5433/parcels", Location::Kind::Server, "", "clerk", "10.0.0.5", 5433, "parcels"},
        {"postgres://[::1]:6543/p%20q", Location::Kind::Server, "", "", "::1", 6543, "p q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto location = history::ParseLocation(c.text);
        ASSERT_TRUE(location) << location.message();
        EXPECT_EQ(location->kind, c.kind);
        EXPECT_EQ(location->path, c.path);
        EXPECT_EQ(location->user, c.user);
        EXPECT_EQ(location->host, c.host);
        EXPECT_EQ(location->port, c.port);
        EXPECT_EQ(location->database, c.database);
    }
    auto empty = history::ParseLocation("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->path, history::DefaultHistoryPath());
}

TEST(HistoryLocation, RefusesAnAddressWithAPasswordOrOutOfShape) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"postgresql://clerk:secret@db.local/parcels", "密码"},
        {"postgresql://db.local/parcels?password=secret", "密码"},
        {"postgresql://db.local", "postgresql://"},
        {"postgresql://db.local:99999/parcels", "postgresql://"},
        {"postgresql://db.local:/parcels", "postgresql://"},
        {"postgresql:///parcels", "postgresql://"},
        {"postgresql://db.local/parcels?sslmode=require", "postgresql://"},
        {"postgresql://db.local/a/b", "postgresql://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto location = history::ParseLocation(c.text);
        EXPECT_FALSE(location);
        EXPECT_NE(location.message().find(c.says), std::string::npos) << location.message();
    }
}

TEST(HistoryLocation, DescribesAServerWithoutAPassword) {
    auto location = history::ParseLocation("postgresql://clerk@[::1]:5433/parcels");
    ASSERT_TRUE(location);
    EXPECT_EQ(history::Describe(*location), "postgresql://clerk@[::1]:5433/parcels");
}

// The tests run with a configuration folder of their own (see the test main).
TEST(HistoryLocation, TheSettingNamesTheLocationAndABadOneIsRefusedWithItsReason) {
    ASSERT_TRUE(rt::WriteSetting(history::kHistorySettingKey, "off"));
    auto off = history::ConfiguredLocation();
    ASSERT_TRUE(off);
    EXPECT_EQ(off->kind, Location::Kind::Off);
    ASSERT_TRUE(rt::WriteSetting(history::kHistorySettingKey, "postgresql://clerk:secret@db/parcels"));
    auto refused = history::ConfiguredLocation();
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("设置"), std::string::npos) << refused.message();
    EXPECT_NE(refused.message().find("密码"), std::string::npos) << refused.message();
    ASSERT_TRUE(rt::WriteSetting(history::kHistorySettingKey, ""));
    auto fallback = history::ConfiguredLocation();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->path, history::DefaultHistoryPath());
}

TEST(HistoryLocation, ADesktopKeepsTheIdentifierItWasGivenInItsSettings) {
    std::string id = history::DesktopId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(rt::ReadSetting(history::kDesktopSettingKey), id);
    EXPECT_EQ(history::DesktopId(), id);
}

} // namespace
} // namespace history_test
