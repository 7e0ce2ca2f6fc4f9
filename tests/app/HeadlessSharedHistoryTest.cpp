// Desktops that share a history on a PostgreSQL server, as headless runs with user folders
// of their own: each sees the trace entries the others stored but resumes its own list, and
// batches written at once lose and double nothing. Each test has a database of its own.

#include "HeadlessFixture.h"
#include "history/TestServer.h"

#include "support/TrackingSim.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Declared here for Started, which copies the test's own environment from it into each child it
// spawns.
extern char** environ;

namespace app_testing {
namespace {

using testing_support::ProgramResult;

// A desktop: its own settings (so its own identifier) and data folder.
struct Desktop {
    std::filesystem::path config;
    std::filesystem::path data;

    // Points XDG_CONFIG_HOME and XDG_DATA_HOME at this desktop's two folders, so a run made with
    // these variables keeps its settings and data apart from the other desktop's.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", data.string()}};
    }
};

// The first column of the first row of a query on the database; -1 when it fails.
long long CountOn(const history::Location& location, const std::string& sql, std::string* error) {
    // The connection name is built from the address of location, and the connection is removed
    // again before returning, so each call registers its name only for its own duration.
    const QString name = QStringLiteral("count-%1").arg(reinterpret_cast<quintptr>(&location));
    long long count = -1;
    {
        // The inner block ends db's life before removeDatabase, because Qt warns about removing a
        // connection while a QSqlDatabase still refers to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromStdString(location.host));
        // A port of 0 is not set, which leaves the driver's default port.
        if (location.port)
            db.setPort(location.port);
        db.setDatabaseName(QString::fromStdString(location.database));
        db.setUserName(QString::fromStdString(location.user));
        if (db.open()) {
            QSqlQuery query(db);
            // Only the first column of the first row is read; a query that runs but returns no
            // rows also leaves -1, with the query's last error text, which may be empty.
            if (query.exec(QString::fromStdString(sql)) && query.next())
                count = query.value(0).toLongLong();
            else
                *error = query.lastError().text().toStdString();
        } else {
            *error = db.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// parcelq started without waiting for it: its output goes to files, so that several run at
// once without a reader each. Spawned rather than forked from this threaded process.
class Started {
public:
    // The child's environment is the test's own, read from environ, with each of variables laid
    // over it; the map keeps one value per name, so an override replaces the inherited value, and
    // entries without '=' are dropped.
    Started(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables,
            const std::filesystem::path& outputs)
        : out_(outputs.string() + ".out"), err_(outputs.string() + ".err") {
        std::map<std::string, std::string> all;
        for (char** entry = environ; *entry; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            if (equals)
                all[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
        }
        for (const auto& [name, value] : variables)
            all[name] = value;
        std::vector<std::string> environment;
        for (const auto& [name, value] : all)
            environment.push_back(name + "=" + value);
        // argv[0] is the full path of parcelq in ProgramDirectory, since posix_spawn does no PATH
        // search.
        std::vector<std::string> argv = {testing_support::ProgramDirectory() + "/parcelq"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argp, envp;
        // argp and envp point into the strings of argv and environment, which stay alive until
        // posix_spawn has returned at the end of this constructor.
        for (std::string& argument : argv)
            argp.push_back(argument.data());
        argp.push_back(nullptr);
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input comes from /dev/null so the child never waits on a read; its standard
        // output and error go to outputs plus ".out" and ".err", truncated and created with mode
        // 0600.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // When spawning fails, pid_ is -1: the destructor does nothing, and Finish skips the wait
        // and only reads the two files.
        if (::posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A child still running, for instance when an assertion left the test before Finish, is killed
    // and reaped here, so no process outlives its Started.
    ~Started() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would hold the same pid_, so two destructors would kill and reap one child.
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Waits for its end (killed past the deadline): its exit code and what it wrote.
    ProgramResult Finish(std::chrono::steady_clock::time_point deadline) {
        ProgramResult result;
        int status = 0;
        while (pid_ > 0) {
            pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (ended < 0 || std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // The files are read only after the child has ended and been reaped, so they hold
        // everything it wrote.
        result.stdoutText = Contents(out_);
        result.stderrText = Contents(err_);
        return result;
    }

private:
    // Reads the whole file as raw bytes, with no newline conversion.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
};

class HeadlessSharedHistory : public HeadlessFixture {
protected:
    // The fixture's own SetUp runs first. Without a server, the test is skipped before the
    // database, the service or the desktops are checked or made.
    void SetUp() override {
        HeadlessFixture::SetUp();
        if (!history_test::TestServer())
            GTEST_SKIP() << "no PostgreSQL server for this run (PARCEL_TEST_POSTGRES; ./do test starts one)";
        ASSERT_TRUE(database_.ok());
        ASSERT_TRUE(sim_.running()) << sim_.error();
        desks_ = {MakeDesktop("desk-a"), MakeDesktop("desk-b")};
    }

    Desktop MakeDesktop(const std::string& name) {
        // The desktop folders sit beside folder_, named after the desktop, and each settings file
        // holds only rate=0 under [General].
        Desktop desk{folder_.parent_path() / (name + "-config"), folder_.parent_path() / (name + "-data")};
        std::filesystem::create_directories(desk.config / "parcelq");
        std::ofstream(desk.config / "parcelq" / "parcelq.ini", std::ios::binary) << "[General]\nrate=0\n";
        return desk;
    }

    // A run of the desktop with the shared history.
    ProgramResult RunAt(const Desktop& desk, std::vector<std::string> arguments) {
        // Each desktop gets the same --history address, which is what lets the two share one
        // database, and each run uses the desktop's own XDG folders.
        arguments.insert(arguments.end(), {"--history", database_.Address()});
        return Run(arguments, sim_.address(), {}, desk.Environment());
    }

    // Uses EXPECT rather than ASSERT so that a failed query is recorded but the test goes on; the
    // -1 it returns then fails the caller's comparison too.
    long long Count(const std::string& sql) {
        std::string error;
        long long count = CountOn(database_.location(), sql, &error);
        EXPECT_GE(count, 0) << sql << ": " << error;
        return count;
    }

    history_test::ScratchDatabase database_;
    testing_support::TrackingSim sim_;
    std::vector<Desktop> desks_;
};

// rfind from position 0 can only match at the start, so it tests for a prefix without scanning the
// rest of the text.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST_F(HeadlessSharedHistory, EachDesktopSeesTheOthersTraceEntriesAndResumesItsOwnList) {
    const Desktop& a = desks_[0];
    const Desktop& b = desks_[1];
    ASSERT_EQ(RunAt(a, {"--batch", Write("a.txt", "G1\r\nT2\r\n"), "--txt", Path("a-records.txt")}).exitCode, 0);
    ASSERT_EQ(RunAt(b, {"--batch", Write("b.txt", "L3\r\nG4\r\nR5\r\n"), "--txt", Path("b-records.txt")}).exitCode, 0);

    // Each number's trace, asked on the desktop that did not query it.
    const struct {
        const Desktop* desk;
        const char* number;
        size_t entries;
        const char* newest;
    } traces[] = {{&b, "G1", 3, "派件员"},
                  {&b, "T2", 3, "已发往【上海转运中心】"},
                  {&a, "L3", 1, "快件已揽收"},
                  {&a, "R5", 3, "拒收"}};
    // Each trace is asked on the desktop that did not query the number, so its entries can only
    // come from the shared database; the first printed line must hold the newest entry.
    for (const auto& t : traces) {
        ProgramResult trace = RunAt(*t.desk, {"--trace", t.number});
        EXPECT_EQ(trace.exitCode, 0) << t.number << ": " << trace.stderrText;
        const std::vector<std::string> lines = OutputLines(trace.stdoutText);
        ASSERT_EQ(lines.size(), t.entries) << t.number << ": " << trace.stdoutText;
        EXPECT_NE(lines.front().find(t.newest), std::string::npos) << lines.front();
    }

    // B's list is the newest in the database; A still continues its own.
    const struct {
        const Desktop* desk;
        std::vector<std::string> numbers;
    } resumes[] = {{&a, {"G1", "T2"}}, {&b, {"L3", "G4", "R5"}}};
    for (const auto& r : resumes) {
        // Each desktop resumes into a file of its own, named after its first number, and prints a
        // header line and then its own numbers in their original order, numbered from 1.
        ProgramResult resumed = RunAt(*r.desk, {"--resume", "--txt", Path(r.numbers[0] + "-resumed.txt")});
        EXPECT_EQ(resumed.exitCode, 0) << resumed.stderrText;
        const std::vector<std::string> lines = OutputLines(resumed.stdoutText);
        ASSERT_EQ(lines.size(), r.numbers.size() + 1) << resumed.stdoutText;
        for (size_t i = 0; i < r.numbers.size(); ++i)
            EXPECT_TRUE(StartsWith(lines[i + 1], std::to_string(i + 1) + "\t" + r.numbers[i] + "\t")) << lines[i + 1];
    }
    // One distinct desktop per list stored, so the two runs were kept apart as two desktops.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT desktop) FROM number_list"), 2);
}

TEST_F(HeadlessSharedHistory, TwoBatchesWrittenAtOnceLoseAndDoubleNothing) {
    // Overlapping lists: G1000 to G1999 are in both.
    constexpr int kEach = 2000;
    constexpr int kOverlap = 1000;
    std::vector<std::string> files;
    for (int list = 0; list < 2; ++list) {
        std::string numbers;
        for (int i = 0; i < kEach; ++i)
            numbers += "G" + std::to_string(list * (kEach - kOverlap) + i) + "\r\n";
        files.push_back(Write("list" + std::to_string(list) + ".txt", numbers));
    }
    // Started rather than Run lets both batches write to the database at once; their environment
    // is given in full here, with each desktop's XDG folders laid over it.
    std::vector<std::unique_ptr<Started>> runs;
    for (int list = 0; list < 2; ++list) {
        std::map<std::string, std::string> variables = {{"QT_QPA_PLATFORM", "offscreen"},
                                                        {"PARCELQ_NOW", testing_support::kStandInNow},
                                                        {"PARCEL_SERVICE", sim_.address()}};
        for (const auto& [name, value] : desks_[list].Environment())
            variables[name] = value;
        runs.push_back(std::make_unique<Started>(
            std::vector<std::string>{"--batch", files[list], "--history", database_.Address(), "--txt",
                                     Path("records" + std::to_string(list) + ".txt")},
            variables, folder_ / ("run" + std::to_string(list))));
    }
    // A single deadline covers both runs, so a run that hangs is killed no later than that point.
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kProgramDeadline;
    for (int list = 0; list < 2; ++list) {
        ProgramResult result = runs[list]->Finish(deadline);
        EXPECT_EQ(result.exitCode, 0) << "list " << list << ": " << result.stderrText;
        EXPECT_EQ(result.stderrText, "") << "list " << list;
        // A header line plus 2000 rows per list.
        EXPECT_EQ(OutputLines(result.stdoutText).size(), static_cast<size_t>(kEach) + 1) << "list " << list;
    }

    EXPECT_EQ(Count("SELECT COUNT(*) FROM number_list"), 2);
    // Both lists were stored whole: 2 lists of 2000 numbers each.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM list_number"), 2 * kEach);
    // Every row of both lists answered once: one query each, none missing, none twice.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM number_query"), 2 * kEach);
    // Together with the total of 4000 queries, 4000 distinct (list_id, position) pairs mean that
    // no row was answered twice.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT DISTINCT list_id, position FROM number_query) rows"), 2 * kEach);
    // No stored row is without a query for the same list, position and number, so none is missing.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM list_number n WHERE NOT EXISTS (SELECT 1 FROM number_query q "
                    "WHERE q.list_id = n.list_id AND q.position = n.position AND q.number = n.number)"),
              0);
    // Three entries for each number, stored once although both lists met the shared ones.
    const int distinct = 2 * kEach - kOverlap;
    // Three entries for each of the 3000 distinct numbers make 9000, so the 1000 numbers that both
    // lists met were not stored twice.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM trace_entry"), 3 * distinct);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT number) FROM trace_entry"), distinct);
}

} // namespace
} // namespace app_testing
