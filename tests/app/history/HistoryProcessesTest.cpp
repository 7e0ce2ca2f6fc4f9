// The store across processes: a writer killed in the middle of a batch, two writers at
// once, and a file another user may not write.

#include "HistoryFixture.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace history_test {
namespace {

// history-writer as a child whose standard output is read line by line.
class Writer {
public:
    explicit Writer(const std::vector<std::string>& arguments) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = {HISTORY_WRITER};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = ::fdopen(fds[0], "r");
    }
    ~Writer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (output_)
            std::fclose(output_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The next line without its end; empty at the end of the output.
    std::string ReadLine() {
        char line[512];
        if (!output_ || !std::fgets(line, sizeof line, output_))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The exit status, or -signal.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1000;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    bool started() const { return pid_ > 0 && output_; }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

class HistoryProcessesTest : public HistoryFixture {
protected:
    std::string file_ = Path("history.sqlite");
};

TEST_F(HistoryProcessesTest, AWriterKilledInTheMiddleOfABatchKeepsWhatWasCommittedAndAWholeFile) {
    int committed = 0;
    {
        Writer writer({"write", file_, "desk-1", "K", "200000"});
        ASSERT_TRUE(writer.started());
        for (std::string line = writer.ReadLine(); !line.empty() && committed < 1000; line = writer.ReadLine())
            ASSERT_EQ(std::sscanf(line.c_str(), "committed %d", &committed), 1) << line;
        ASSERT_GE(committed, 1000);
        writer.Kill();
        EXPECT_EQ(writer.Wait(), -SIGKILL);
    }
    {
        Peek peek(file_);
        EXPECT_EQ(peek.Scalar("PRAGMA integrity_check").toString().toStdString(), "ok");
        int rows = peek.Scalar("SELECT COUNT(*) FROM number_query").toInt();
        // Commits are whole and in order: the rows kept are the first ones, with all their entries.
        EXPECT_GE(rows, committed);
        EXPECT_LT(rows, 200000);
        EXPECT_EQ(peek.Scalar("SELECT MAX(position) FROM number_query").toInt(), rows - 1);
        EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM trace_entry").toInt(), rows * 3);
        EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM list_number").toInt(), 200000);
    }
    // The next run goes on with it.
    auto store = Open(file_, "desk-1");
    ASSERT_TRUE(store);
    auto list = store->LastList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows[static_cast<size_t>(committed) - 1].number,
              "K" + std::to_string(committed - 1 + 1000000).substr(1));
    EXPECT_TRUE(list->rows[static_cast<size_t>(committed) - 1].latest);
}

TEST_F(HistoryProcessesTest, AFileTheUserMayNotWriteIsRefusedUntouched) {
    {
        auto store = Open(file_);
        ASSERT_TRUE(store);
        store->RecordList({"a.txt"}, {"P1"}, {});
    }
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                              std::filesystem::perms::others_exec);
    std::string before = Bytes(file_);
    std::string refusal;
    if (::geteuid() == 0) {
        // The superuser may write any file: the refusal is asked of an ordinary user.
        auto run = testing_support::RunProgram(
            "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", HISTORY_WRITER, "open", file_});
        EXPECT_EQ(run.exitCode, 3) << run.stdoutText << run.stderrText;
        refusal = run.stdoutText;
    } else {
        refusal = Refusal(file_);
    }
    EXPECT_NE(refusal.find("只读"), std::string::npos) << refusal;
    EXPECT_EQ(Bytes(file_), before);
    EXPECT_FALSE(std::filesystem::exists(file_ + "-wal"));
}

TEST_F(HistoryProcessesTest, AFullDiskMakesTheStoreUnavailableAndLeavesAWholeFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs the superuser";
    // A 256 KB file system in a mount namespace of the child's own, gone when it ends: the
    // list fits, the queries of the 2,000 numbers and their entries do not.
    std::string folder = Path("small");
    std::filesystem::create_directory(folder);
    std::string file = folder + "/history.sqlite";
    std::string script = "mount --make-rprivate / && mount -t tmpfs -o size=256k tmpfs '" + folder + "' && '" +
                         HISTORY_WRITER + "' write '" + file + "' desk-1 F 2000; echo \"exit $?\"; '" + HISTORY_WRITER +
                         "' check '" + file + "'";
    auto run = testing_support::RunProgram("/usr/bin/unshare", {"--mount", "/bin/sh", "-c", script});
    if (run.stdoutText.empty() && run.exitCode != 0)
        GTEST_SKIP() << "no mount namespace here: " << run.stderrText;
    EXPECT_NE(run.stdoutText.find("磁盘已满"), std::string::npos) << run.stdoutText << run.stderrText;
    EXPECT_NE(run.stdoutText.find("exit 4"), std::string::npos) << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("\nok\nqueries "), std::string::npos) << run.stdoutText << run.stderrText;
}

class TwoWritersTest : public HistoryBackendTest {};
HISTORY_ON_EVERY_BACKEND(TwoWritersTest);

TEST_P(TwoWritersTest, TwoWritersAtOnceLoseAndDoubleNothing) {
    constexpr int kCount = 2000;
    // Both write the same numbers with the same trace, each for its own desktop and list,
    // into a database that is still empty: both find it so, one migrates.
    Writer first({"write", Address(), "desk-a", "S", std::to_string(kCount)});
    Writer second({"write", Address(), "desk-b", "S", std::to_string(kCount)});
    std::string lastFirst, lastSecond;
    for (std::string line = first.ReadLine(); !line.empty(); line = first.ReadLine())
        lastFirst = line;
    for (std::string line = second.ReadLine(); !line.empty(); line = second.ReadLine())
        lastSecond = line;
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(lastFirst, "done");
    EXPECT_EQ(lastSecond, "done");
    Peek peek(Where());
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(peek.Scalar("PRAGMA integrity_check").toString().toStdString(), "ok");
    }
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM number_query").toInt(), 2 * kCount);
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM number_list").toInt(), 2);
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM trace_entry").toInt(), 3 * kCount);
    EXPECT_EQ(peek.Scalar("SELECT COUNT(*) FROM history_schema").toInt(), 1);
}

} // namespace
} // namespace history_test
