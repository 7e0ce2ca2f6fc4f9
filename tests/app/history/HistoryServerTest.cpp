// A history on a PostgreSQL server that the tool cannot use: refused with the reason, and
// the database left as it was.

#include "HistoryFixture.h"

#include "support/ChildProcess.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace history_test {
namespace {

class HistoryServerTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        if (!TestServer())
            GTEST_SKIP() << "no PostgreSQL server for this run (PARCEL_TEST_POSTGRES; ./do test starts one)";
        ASSERT_TRUE(database_.ok());
    }
    std::string RefusalAt(const history::Location& location) {
        auto opened = history::OpenHistory(location, "desk-1");
        return opened.message();
    }

    ScratchDatabase database_;
};

TEST_F(HistoryServerTest, ADatabaseOfANewerVersionOrOfAnotherProgramIsRefusedUntouched) {
    struct Case {
        const char* name;
        const char* table;
        const char* says;
    } cases[] = {
        {"newer", "CREATE TABLE history_schema (version INTEGER NOT NULL)", "更新版本"},
        {"another program's", "CREATE TABLE orders (id INTEGER)", "不是本工具"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase database;
        ASSERT_TRUE(database.ok());
        {
            Peek peek(database.location());
            ASSERT_TRUE(peek.Exec(c.table)) << peek.LastError();
            if (std::string(c.name) == "newer") {
                ASSERT_TRUE(peek.Exec("INSERT INTO history_schema (version) VALUES (999)"));
            }
        }
        std::string refusal = RefusalAt(database.location());
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(database.Address()), std::string::npos) << refusal;
        Peek peek(database.location());
        EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'").toInt(),
                  1);
    }
}

TEST_F(HistoryServerTest, AWrongPasswordInThePasswordFileIsALoginRefused) {
    std::string passwords = Path("pgpass");
    std::ofstream(passwords) << "*:*:*:*:not-the-password\n";
    std::filesystem::permissions(passwords, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto run = testing_support::RunProgram(HISTORY_WRITER, {"open", database_.Address()}, {{"PGPASSFILE", passwords}});
    EXPECT_EQ(run.exitCode, 3) << run.stdoutText << run.stderrText;
    EXPECT_NE(run.stdoutText.find("拒绝登录"), std::string::npos) << run.stdoutText;
}

// Needs no server: nothing listens on the port.
TEST(HistoryServerDown, AServerThatDoesNotAnswerIsSaidSo) {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    auto location =
        history::ParseLocation("postgresql://clerk@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/parcels");
    ASSERT_TRUE(location);
    auto opened = history::OpenHistory(*location, "desk-1");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.message().find("连不上"), std::string::npos) << opened.message();
}

} // namespace
} // namespace history_test
