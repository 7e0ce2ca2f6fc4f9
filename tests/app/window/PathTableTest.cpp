// Paths the system hands over reach the file system unchanged, whatever they hold: the
// program runs from a folder whose name GBK cannot hold, and every file it is given
// (command line, drop, save dialog) is named with such characters too.

#include "tests/app/ToolFixture.h"

#include "app/view/MainWindowIds.h"
#include "app/window/MainWindowTemplate.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "support/ChildProcess.h"
#include "support/TrackingSim.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

namespace fs = std::filesystem;

// Each name holds one kind of character a user's file names hold: none of the last
// five is in GBK or they mean something in a URL.
const char* const kNames[] = {"plain", "中文", "søren", "😀", "a b", "a#b", "a%b"};

// A program directory named with all of them at once.
constexpr const char* kProgramFolder = "程序 søren😀#%";

// Set in the copied program's environment; its tests in the window run only there.
constexpr const char* kChildVariable = "PARCELQ_TEST_PROGRAM_DIRECTORY";

std::string Numbers(const std::string& name) {
    return "P" + std::to_string(std::hash<std::string>{}(name) % 100000) + "\r\nQ42\r\n";
}

// The program directory linked (or copied) file by file into a folder named
// kProgramFolder, beside the build's own so that links work.
class ProgramCopy {
public:
    ProgramCopy() {
        fs::path original = testing_support::ProgramDirectory();
        root_ = original.parent_path() / ("path-table-" + std::to_string(::getpid()));
        directory_ = root_ / kProgramFolder;
        fs::create_directories(directory_);
        for (const fs::directory_entry& entry : fs::directory_iterator(original)) {
            // The record file other tests' exports leave there is theirs, not the program's:
            // a link to it would change what their exports report.
            if (!entry.is_regular_file() || entry.path().filename() == fs::path("快递查询记录.txt"))
                continue;
            std::error_code ec;
            fs::create_hard_link(entry.path(), directory_ / entry.path().filename(), ec);
            if (ec)
                fs::copy_file(entry.path(), directory_ / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    ~ProgramCopy() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& directory() const { return directory_; }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    fs::path directory_;
};

TEST(PathTable, HeadlessRunFromAProgramDirectoryOutsideGbkReadsAndWritesEveryNamedFile) {
    ProgramCopy program;
    testing_support::TrackingSim sim;
    ASSERT_TRUE(sim.running()) << sim.error();

    for (size_t i = 0; i < std::size(kNames); ++i) {
        const std::string name = kNames[i];
        fs::path folder = program.root() / ("data " + name);
        fs::create_directories(folder);
        fs::path numbers = folder / (name + ".txt");
        std::ofstream(numbers, std::ios::binary) << Numbers(name);
        fs::path records = folder / ("记录 " + name + ".txt");
        fs::path sheet = folder / (name + (i % 2 ? ".xls" : ".xlsx"));

        // The first run keeps the record file's default place: beside the program.
        std::vector<std::string> arguments = {"--batch", numbers.string(), "--xlsx", sheet.string()};
        if (i != 0)
            arguments.insert(arguments.end(), {"--txt", records.string()});
        testing_support::ProgramResult result =
            testing_support::RunProgram((program.directory() / "parcelq").string(), arguments,
                                        {{"PARCEL_SERVICE", sim.address()}, {"QT_QPA_PLATFORM", "offscreen"}});

        ASSERT_EQ(result.exitCode, 0) << name << "\n" << result.stderrText;
        EXPECT_NE(result.stdoutText.find("1\tP"), std::string::npos) << name << "\n" << result.stdoutText;
        EXPECT_NE(result.stdoutText.find("2\tQ42\t" + SimTraceCell("Q42")), std::string::npos) << name;
        fs::path written = i == 0 ? program.directory() / "快递查询记录.txt" : records;
        std::string text = rt::GbkToUtf8(ReadFileBytes(written.string()));
        EXPECT_NE(text.find("快递单号：Q42"), std::string::npos) << name << ": " << written;
        EXPECT_TRUE(fs::is_regular_file(sheet)) << sheet;
        // Nothing else appeared: no file named with "?" in place of a character, no temporary left.
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, i == 0 ? 2u : 3u) << name;
    }
}

TEST(PathTable, WindowRunFromAProgramDirectoryOutsideGbkTakesDropsAndDialogChoices) {
    ProgramCopy program;
    fs::path tests = program.directory() / fs::path(testing_support::ProgramDirectory() + "/app_tests").filename();
    testing_support::ProgramResult result = testing_support::RunProgram(
        tests.string(), {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_InProgramDirectory.*"},
        {{kChildVariable, program.directory().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    EXPECT_NE(result.stdoutText.find("[  PASSED  ] 1 test"), std::string::npos) << result.stdoutText;
}

TEST(PathTable, TheHelpAddressNamesTheHelpPageInEveryFolder) {
    for (const char* name : kNames) {
        for (const std::string& folder : {std::string("/opt/") + name, std::string("/opt/x?y/") + name + "/bin"}) {
            QUrl url = QUrl::fromUserInput(QString::fromStdString(app::HelpAddress(folder)));
            EXPECT_TRUE(url.isLocalFile()) << folder;
            EXPECT_EQ(url.toLocalFile().toStdString(), folder + "/help.html");
        }
    }
}

// Runs only inside the copied program directory, started by the test above.
class DISABLED_InProgramDirectory : public ToolFixture {
protected:
    void SetUp() override {
        const char* expected = std::getenv(kChildVariable);
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(testing_support::ProgramDirectory(), expected);
        ToolFixture::SetUp();
    }

    // A file drop on the list, as the window system delivers it.
    void DropFile(const std::string& pathUtf8) {
        rt::UnitObject* list = rt::FindUnit(app::ids::kWindow, app::ids::kList);
        ASSERT_NE(list, nullptr);
        QWidget* target = list->widget();
        if (auto* area = target->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport")))
            target = area;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(pathUtf8))});
        QPoint at(20, 40);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
    }

    // Chooses `pathUtf8` in the save dialog that the next modal loop shows. A dialog that
    // does not take the choice is closed, so that a failure never leaves a modal loop open.
    static void ChooseInNextSaveDialog(const std::string& pathUtf8) {
        QTimer::singleShot(0, [pathUtf8] {
            QFileDialog* dialog = nullptr;
            Pump([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; });
            if (!dialog) {
                ADD_FAILURE() << "no save dialog for " << pathUtf8;
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit)
                edit->setText(QString::fromStdString(pathUtf8));
            static_cast<QDialog*>(dialog)->accept();
            if (QWidget* still = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the save dialog did not take " << pathUtf8 << ": " << still->metaObject()->className()
                              << " is still open";
                for (int i = 0; i < 4 && (still = QApplication::activeModalWidget()) != nullptr; ++i) {
                    if (auto* open = qobject_cast<QDialog*>(still))
                        open->reject();
                    else
                        still->close();
                }
            }
        });
    }
};

TEST_F(DISABLED_InProgramDirectory, DroppedFilesLoadAndDialogChoicesAndTheRecordFileAreWrittenAsNamed) {
    const fs::path programDirectory = std::getenv(kChildVariable);
    for (size_t i = 0; i < std::size(kNames); ++i) {
        const std::string name = kNames[i];
        fs::path folder = fs::path(folder_) / ("拖放 " + name);
        fs::create_directories(folder);
        fs::path numbers = folder / (name + ".txt");
        std::ofstream(numbers, std::ios::binary) << Numbers(name);

        DropFile(numbers.string());
        ASSERT_EQ(RowCount(), 2) << name;
        ASSERT_EQ(CellUtf8(1, 1), "Q42") << name;
        RunBatch();
        ASSERT_EQ(CellUtf8(1, 2), SimTraceCell("Q42")) << name;

        // Beside the program, under its fixed name.
        fs::remove(programDirectory / "快递查询记录.txt");
        ClickButton(app::ids::kExportTextButton);
        std::string text = rt::GbkToUtf8(ReadFileBytes((programDirectory / "快递查询记录.txt").string()));
        EXPECT_NE(text.find("快递单号：Q42"), std::string::npos) << name;

        fs::path sheet = folder / ("导出 " + name + (i % 2 ? ".xls" : ".xlsx"));
        ChooseInNextSaveDialog(sheet.string());
        ClickButton(app::ids::kExportExcelButton);
        EXPECT_TRUE(fs::is_regular_file(sheet)) << sheet;
        EXPECT_EQ(CaptionUtf8(), "保存记录完毕！！！") << name;
    }
}

} // namespace
} // namespace app_testing
