// The program as the package installs it: cmake --install into a staging folder, then the
// installed launcher run headless from another folder against the installed stand-in
// service, where its record file goes with a writable and with a read-only program folder,
// and the desktop metadata through the platform's validators.

#include "support/ChildProcess.h"
#include "support/TrackingSim.h"

#include "TrackingReplies.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::RunProgram;

// The user that a test run by the administrator starts the program as, so that folder
// permissions hold for it.
constexpr uid_t kUnprivilegedId = 65534;
const std::string kAppId = "org.parcelq.parcelq";
const std::string kRecordFile = "快递查询记录.txt";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("parcelq-install-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "stage");
        ProgramResult install = RunProgram(PARCEL_CMAKE_COMMAND, {"--install", PARCEL_BUILD_DIR, "--prefix", "/usr"},
                                           {{"DESTDIR", (root_ / "stage").string()}});
        ASSERT_EQ(install.exitCode, 0) << install.stdoutText << install.stderrText;
        prefix_ = root_ / "stage" / "usr";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(ProgramFolder(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    fs::path ProgramFolder() const { return prefix_ / "lib" / "parcelq"; }

    // A user's home whose documents folder has a Chinese name, as the desktop's own
    // folder setup makes it on a Chinese system.
    fs::path MakeHome() {
        fs::path home = root_ / "home";
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        return home;
    }

    // Runs the installed launcher headless over three numbers from a folder of its own,
    // naming the numbers file relative to that folder.
    ProgramResult RunBatch(const fs::path& home, bool asUnprivilegedUser) {
        fs::path work = root_ / "work";
        fs::create_directories(work);
        std::ofstream(work / "numbers.txt") << "P1001\nP1002\nP1003\n";

        testing_support::TrackingSim sim({}, (prefix_ / "bin" / "parcelq-tracking-sim").string());
        EXPECT_TRUE(sim.running()) << sim.error();
        std::vector<std::string> command = {"-C", work.string(), (prefix_ / "bin" / "parcelq").string(), "--batch",
                                            "numbers.txt"};
        std::string program = "/usr/bin/env";
        if (asUnprivilegedUser) {
            const std::string id = std::to_string(kUnprivilegedId);
            command.insert(command.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/usr/bin/env"});
            program = "/usr/bin/setpriv";
            for (const auto& entry : fs::recursive_directory_iterator(root_)) {
                fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
                if (entry.is_directory())
                    fs::permissions(entry.path(), fs::perms::others_exec, fs::perm_options::add);
            }
            fs::permissions(root_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
            for (const auto& entry : fs::recursive_directory_iterator(home))
                EXPECT_EQ(::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
            EXPECT_EQ(::chown(home.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        }
        return RunProgram(program, command,
                          {{"PARCEL_SERVICE", sim.address()},
                           {"HOME", home.string()},
                           {"XDG_CONFIG_HOME", (home / ".config").string()},
                           {"XDG_RUNTIME_DIR", (home / "run").string()}});
    }

    // The printed rows are the stand-in's answers for the three numbers.
    static void ExpectRows(const ProgramResult& result) {
        ASSERT_EQ(result.exitCode, 0) << result.stderrText;
        std::vector<std::string> lines = Lines(result.stdoutText);
        ASSERT_EQ(lines.size(), 4u) << result.stdoutText;
        EXPECT_EQ(lines[0].rfind("查询完毕", 0), 0u) << lines[0];
        const std::vector<std::string> numbers = {"P1001", "P1002", "P1003"};
        for (size_t i = 0; i < numbers.size(); ++i) {
            const std::string& row = lines[i + 1];
            const std::string company = tracking_sim::CompanyCode(numbers[i]);
            EXPECT_EQ(row.rfind(std::to_string(i + 1) + "\t" + numbers[i] + "\t", 0), 0u) << row;
            EXPECT_NE(row.find("【" + company + "】"), std::string::npos) << row;
            // The company, the status, an empty reason and the days since the latest entry
            // (a whole number: the clock is not pinned here) end the row.
            const std::string end = "\t" + company + "\t已签收\t\t";
            const size_t at = row.rfind(end);
            ASSERT_NE(at, std::string::npos) << row;
            const std::string days = row.substr(at + end.size());
            EXPECT_TRUE(!days.empty() && days.find_first_not_of("0123456789") == std::string::npos) << row;
        }
    }

    static void ExpectRecords(const fs::path& file) {
        const std::string records = rt::GbkToUtf8(ReadBytes(file));
        EXPECT_EQ(records.rfind("快递单号：P1001\r\n信息：", 0), 0u) << file << ": " << records;
        EXPECT_NE(records.find("快递单号：P1003\r\n"), std::string::npos) << records;
    }

    fs::path root_;
    fs::path prefix_;
};

TEST_F(Installed, PutsTheProgramFolderLauncherServiceAndDesktopFilesInPlace) {
    for (const char* file : {"lib/parcelq/parcelq", "lib/parcelq/kernel32.dll", "lib/parcelq/ole32.dll",
                             "lib/parcelq/wininet.dll", "lib/parcelq/help.html", "bin/parcelq-tracking-sim"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (const std::string& file :
         {"share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
          "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(prefix_ / "share/icons/hicolor" / folder / "apps" / (kAppId + ".png")),
                  std::make_pair(size, size))
            << folder;
    }

    // The launcher is a link: the program finds its folder, with the modules, from itself.
    ASSERT_TRUE(fs::is_symlink(prefix_ / "bin/parcelq"));
    EXPECT_EQ(fs::canonical(prefix_ / "bin/parcelq"), fs::canonical(ProgramFolder() / "parcelq"));

    ProgramResult version = RunProgram((prefix_ / "bin/parcelq").string(), {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.stderrText;
    EXPECT_EQ(version.stdoutText, std::string("parcelq ") + PARCEL_VERSION + "\n");
    EXPECT_NE(ReadBytes(ProgramFolder() / "help.html").find(std::string("版本 ") + PARCEL_VERSION), std::string::npos);
}

TEST_F(Installed, DesktopEntryAndMetadataPassTheValidators) {
    ProgramResult entry = RunProgram("/usr/bin/desktop-file-validate",
                                     {(prefix_ / "share/applications" / (kAppId + ".desktop")).string()});
    EXPECT_EQ(entry.exitCode, 0) << entry.stdoutText << entry.stderrText;
    ProgramResult metadata =
        RunProgram("/usr/bin/appstreamcli",
                   {"validate", "--no-net", (prefix_ / "share/metainfo" / (kAppId + ".metainfo.xml")).string()});
    EXPECT_EQ(metadata.exitCode, 0) << metadata.stdoutText << metadata.stderrText;
}

TEST_F(Installed, HeadlessBatchFromAnotherFolderKeepsRecordsBesideTheProgram) {
    const fs::path home = MakeHome();
    ExpectRows(RunBatch(home, false));
    ExpectRecords(ProgramFolder() / kRecordFile);
    EXPECT_FALSE(fs::exists(home / "文档" / kRecordFile));
    // The check that the folder takes files leaves nothing behind.
    for (const auto& entry : fs::directory_iterator(ProgramFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind(".parcelq", 0), std::string::npos) << entry.path();
}

TEST_F(Installed, ReadOnlyProgramFolderSendsRecordsToTheDocumentsFolder) {
    const fs::path home = MakeHome();
    // Permission bits do not stop the administrator: then the program runs as an ordinary
    // user, for whom the installed folder (the administrator's) is read-only.
    const bool administrator = ::geteuid() == 0;
    if (!administrator)
        fs::permissions(ProgramFolder(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    ExpectRows(RunBatch(home, administrator));
    ExpectRecords(home / "文档" / kRecordFile);
    EXPECT_FALSE(fs::exists(ProgramFolder() / kRecordFile));
}

} // namespace
