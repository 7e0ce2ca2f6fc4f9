// The headless run's contract with scripts: exit codes (2 refused before anything is
// written, 1 some numbers unanswered, 0 all answered), refusals of bad output options,
// stdout fields that cannot be forged, only the tool's own messages on stderr, and the
// numbers read from a pipe or standard input.

#include "HeadlessFixture.h"
#include "ToolFixture.h"

#include "runtime/Gbk.h"
#include "support/ProgramRun.h"
#include "support/RawHttpPeer.h"
#include "support/TrackingSim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace app_testing {
namespace {

using testing_support::ProgramOutcome;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::RawHttpPeer;

class HeadlessContract : public HeadlessFixture {
protected:
    ProgramOutcome Run(const std::vector<std::string>& arguments, const std::string& service, ProgramRun run = {}) {
        // The runtime folder is left unset, as in a bare service environment.
        run.unset.push_back("XDG_RUNTIME_DIR");
        return HeadlessFixture::Run(arguments, service, run);
    }
    // The files in the test folder, by name.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HeadlessContract, RefusedRunsExitTwoAndWriteNothing) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::string numbers = Write("numbers.txt", "A1\nB2\n");
    // A byte-order mark and nothing else: a file that is not empty but holds no line.
    const std::string empty = Write("empty.txt", "\xEF\xBB\xBF");
    const std::string txt = Write("old.txt", "older records");
    std::filesystem::create_directory(folder_ / "dir.txt");
    ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string service;
        const char* message;
    };
    const Case cases[] = {
        {"service setting refused", {"--batch", numbers, "--txt", txt}, "host/path", "PARCEL_SERVICE"},
        {"--txt with an empty list", {"--batch", empty, "--txt", txt}, sim.address(), "没有单号"},
        {"--xlsx empty", {"--batch", numbers, "--xlsx", ""}, sim.address(), "--xlsx"},
        {"--xlsx of another kind", {"--batch", numbers, "--xlsx", Path("rows.csv")}, sim.address(), ".xlsx"},
        {"--txt and --xlsx the same file",
         {"--batch", numbers, "--txt", Path("same.xls"), "--xlsx", Path("same.xls")},
         sim.address(),
         "同一个文件"},
        {"--txt is not a regular file", {"--batch", numbers, "--txt", Path("dir.txt")}, sim.address(), "不是普通文件"},
        {"--txt a FIFO", {"--batch", numbers, "--txt", Path("fifo.txt")}, sim.address(), "不是普通文件"},
    };
    for (const auto& c : cases) {
        ProgramResult result = Run(c.arguments, c.service);
        EXPECT_EQ(result.exitCode, 2) << c.what << ": " << result.stderrText;
        EXPECT_NE(result.stderrText.find(c.message), std::string::npos) << c.what << ": " << result.stderrText;
        EXPECT_EQ(result.stdoutText, "") << c.what;
        EXPECT_EQ(ReadFileBytes(txt), "older records") << c.what;
        EXPECT_EQ(FolderNames(),
                  (std::vector<std::string>{"dir.txt", "empty.txt", "fifo.txt", "numbers.txt", "old.txt"}))
            << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo.txt")));
}

TEST_F(HeadlessContract, ExitCodeSaysWhetherEveryNumberGotAnAnswer) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // C numbers: the stand-in drops the connection; the bytes 0xFF: a line not held exactly.
    struct Case {
        const char* what;
        std::string numbers;
        int exitCode;
        const char* stderrText;
    };
    const Case cases[] = {
        {"all answered", "A1\nB2\n\n", 0, ""},
        {"one dropped", "A1\nC2\n", 1, "parcelq: 1 个单号没有查到结果\n"},
        {"one not held exactly", "A1\nB\x81\n", 1,
         "parcelq: 1 行单号无法原样读取，已列出但不查询\nparcelq: 1 个单号没有查到结果\n"},
    };
    for (const auto& c : cases) {
        ProgramResult result = Run({"--batch", Write("n.txt", c.numbers), "--txt", Path("r.txt")}, sim.address());
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.stderrText;
        EXPECT_EQ(result.stderrText, c.stderrText) << c.what; // nothing of Qt's own
    }

    // The service down: every row unanswered.
    std::string downAddress;
    {
        testing_support::TrackingSim stopped;
        downAddress = stopped.address();
    }
    ProgramResult down = Run({"--batch", Write("n.txt", "A1\nB2\n")}, downAddress);
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_EQ(down.stderrText, "parcelq: 2 个单号没有查到结果\n");
}

TEST_F(HeadlessContract, StdoutFieldsAreEscapedAndTheRecordFileKeepsTheText) {
    RawHttpPeer peer;
    // The tool URL-decodes replies: %09 TAB, %0A LF, %0D CR, %1B ESC, %5C backslash.
    peer.Route("autoComNum", {RawHttpPeer::OkReply("[{\"comCode\":\"co%09X%0Ay%1B[31m%5C\",\"id\":\"\"}]")});
    peer.SetFallback({RawHttpPeer::OkReply("{\"message\":\"line1%0D%0Aline2\",\"x\":\"\"}")});
    std::string txt = Path("r.txt");
    ProgramResult result =
        Run({"--batch", Write("n.txt", "N1\n"), "--txt", txt}, "127.0.0.1:" + std::to_string(peer.port()));
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    std::vector<std::string> lines = OutputLines(result.stdoutText);
    ASSERT_EQ(lines.size(), 2u) << result.stdoutText;
    // The service's message is also the row's reason.
    EXPECT_EQ(lines[1], "1\tN1\tline1\\r\\nline2\tco\\tX\\ny\\x1b[31m\\\\\t无记录\tline1\\r\\nline2\t");
    EXPECT_EQ(rt::GbkToUtf8(ReadFileBytes(txt)),
              "快递单号：N1\r\n信息：line1\r\nline2\r\n快递公司：co\tX\ny\x1b[31m\\\r\n\r\n");
}

// Tab- or comma-separated standard input is a table like a pasted one or a .csv: the
// column under a number column's title, the title not a number (the phones are not either).
TEST_F(HeadlessContract, SeparatedStandardInputIsReadAsATable) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    for (const char* separator : {"\t", ","}) {
        ProgramRun fromStdin;
        fromStdin.input = "姓名" + std::string(separator) + "电话" + separator + "运单号\r\n张三" + separator +
                          "13812345678" + separator + "A1\r\n李四" + separator + "13998765432" + separator + "B2\r\n";
        ProgramResult piped = Run({"--batch", "-"}, sim.address(), fromStdin);
        EXPECT_EQ(piped.exitCode, 0) << piped.stderrText;
        std::vector<std::string> lines = OutputLines(piped.stdoutText);
        ASSERT_EQ(lines.size(), 3u) << piped.stdoutText;
        EXPECT_TRUE(lines[1].starts_with("1\tA1\t")) << lines[1];
        EXPECT_TRUE(lines[2].starts_with("2\tB2\t")) << lines[2];
    }
}

TEST_F(HeadlessContract, NumbersComeFromStandardInputAndFifos) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    ProgramRun fromStdin;
    fromStdin.input = "A1\r\nB2\r\n";
    ProgramResult piped = Run({"--batch", "-"}, sim.address(), fromStdin);
    EXPECT_EQ(piped.exitCode, 0) << piped.stderrText;
    EXPECT_EQ(OutputLines(piped.stdoutText).size(), 3u) << piped.stdoutText;

    std::string fifo = Path("numbers.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // A reader that went away makes the write fail rather than end the test process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::write(fd, "P1\nP2\nP3\n", 9);
            ::close(fd);
        }
    });
    ProgramRun bounded;
    bounded.timeout = std::chrono::seconds(60); // a run that hangs on the FIFO fails instead of blocking the suite
    ProgramResult fromFifo = Run({"--batch", fifo}, sim.address(), bounded);
    // Releases the writer if the program never opened the FIFO.
    int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (release >= 0)
        ::close(release);
    EXPECT_EQ(fromFifo.exitCode, 0) << fromFifo.stderrText;
    EXPECT_EQ(OutputLines(fromFifo.stdoutText).size(), 4u) << fromFifo.stdoutText;
}

} // namespace
} // namespace app_testing

namespace app_testing {
namespace {

// Two runs export one record file at once: each time the file is exactly one run's
// records, and no temporary file is left beside it. Writers that share a temporary name
// spliced their records about every other time, so five rounds show it.
TEST_F(HeadlessContract, TwoRunsExportingOneRecordFileLeaveOneRunsRecordsWhole) {
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    // Of different lengths, so that writes of one run over the other's would show.
    std::string first, second;
    for (int i = 0; i < 40; ++i) {
        first += "P" + std::to_string(100000 + i) + "\n";
        second += "S" + std::to_string(i) + "\n";
    }
    const std::string firstFile = Write("first.txt", first), secondFile = Write("second.txt", second);
    const std::string txt = Path("records.txt");
    std::string firstRecords, secondRecords;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove(txt);
        ProgramResult a, b;
        std::thread other([&] { b = Run({"--batch", secondFile, "--txt", txt}, sim.address()); });
        a = Run({"--batch", firstFile, "--txt", txt}, sim.address());
        other.join();
        ASSERT_EQ(a.exitCode, 0) << a.stderrText;
        ASSERT_EQ(b.exitCode, 0) << b.stderrText;
        std::string records = ReadFileBytes(txt);
        if (records.find("P100000") != std::string::npos) {
            if (firstRecords.empty())
                firstRecords = records;
            EXPECT_TRUE(records == firstRecords) << "round " << round;
        } else {
            if (secondRecords.empty())
                secondRecords = records;
            EXPECT_TRUE(records == secondRecords) << "round " << round;
        }
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"first.txt", "records.txt", "second.txt"}));
    }
    // Each run's whole file holds its own numbers only, all of them.
    for (const auto& [records, mark, other] :
         {std::tuple{firstRecords, "P", "S"}, std::tuple{secondRecords, "S", "P1"}}) {
        if (records.empty())
            continue;
        size_t count = 0;
        for (size_t at = records.find(rt::Gbk("快递单号：")); at != std::string::npos;
             at = records.find(rt::Gbk("快递单号："), at + 1))
            ++count;
        EXPECT_EQ(count, 40u) << mark;
        EXPECT_EQ(records.find(rt::Gbk("快递单号：") + other), std::string::npos) << mark;
    }
}

TEST_F(HeadlessContract, InterruptAndTerminateEndTheRunAt128PlusTheSignal) {
    RawHttpPeer peer;
    peer.SetFallback({"", false, true}); // never answers
    const std::string txt = Write("r.txt", "older records");
    for (int signal : {SIGINT, SIGTERM}) {
        ProgramRun run;
        std::thread signaller;
        const size_t before = peer.Requests().size();
        run.started = [&](int pid) {
            signaller = std::thread([&peer, pid, signal, before] {
                if (peer.WaitForRequests(before + 1, std::chrono::seconds(30)))
                    ::kill(pid, signal);
            });
        };
        run.timeout = std::chrono::seconds(60);
        ProgramResult result =
            Run({"--batch", Write("n.txt", "A1\nB2\n"), "--txt", txt}, "127.0.0.1:" + std::to_string(peer.port()), run);
        signaller.join();
        EXPECT_EQ(result.exitCode, 128 + signal) << result.stderrText;
        EXPECT_EQ(ReadFileBytes(txt), "older records");
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"n.txt", "r.txt"}));
    }
}

} // namespace
} // namespace app_testing
