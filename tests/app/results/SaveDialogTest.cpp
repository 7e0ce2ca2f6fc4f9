// The spreadsheet save dialog: Qt's own texts in Chinese, the two formats, the proposed
// name, and the folder used last, kept in the settings store across program starts.

#include "tests/app/ToolFixture.h"

#include "app/Program.h"
#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/results/ExportCommands.h"
#include "app/view/MainWindowIds.h"
#include "app/window/NumberInput.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

namespace app_testing {
namespace {

// What the dialog showed when it opened.
struct Seen {
    QString title;
    QStringList buttons;
    QStringList labels;
    QStringList filters;
    QString fileName;
    QString folder;
};

class SaveDialog : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        config_ = folder_ + "/config";
        if (const char* usual = std::getenv("XDG_CONFIG_HOME"))
            usualConfig_ = usual;
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        // The test program's own settings folder again: unset, the later tests would write
        // the user's own settings.
        if (usualConfig_)
            ::setenv("XDG_CONFIG_HOME", usualConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ToolFixture::TearDown();
    }

    // Runs `command`; when its dialog is up, notes what it shows and lets `answer` close it.
    Seen Through(const std::function<void()>& command, const std::function<void(QFileDialog&)>& answer) {
        Seen seen;
        bool handled = false;
        std::function<void()> look = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, look);
                return;
            }
            seen.title = dialog->windowTitle();
            for (QAbstractButton* button : dialog->findChildren<QDialogButtonBox*>().value(0)->buttons())
                seen.buttons << button->text();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    seen.labels << label->text();
            seen.filters = dialog->nameFilters();
            seen.fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            seen.folder = dialog->directory().absolutePath();
            answer(*dialog);
            handled = true;
        };
        QTimer::singleShot(0, look);
        command();
        EXPECT_TRUE(Pump([&] { return handled && !app::ExportInProgress(); }));
        return seen;
    }
    // Answers the dialog's question whether to replace an existing file with yes, once it
    // is asked (looking for it for at most 5 s).
    static void ConfirmReplaceWhenAsked(int triesLeft = 500) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->button(QMessageBox::Yes)) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [triesLeft] { ConfirmReplaceWhenAsked(triesLeft - 1); });
            return;
        }
        box->button(QMessageBox::Yes)->click();
    }
    Seen Export(const std::function<void(QFileDialog&)>& answer) {
        return Through([this] { ClickButton(app::ids::kExportExcelButton); }, answer);
    }

    // A second start of the program: a fresh runtime and window over the same settings.
    void Restart() {
        TearDownWindow();
        SetUpWindow();
    }

    std::string config_;
    std::optional<std::string> usualConfig_;
};

TEST_F(SaveDialog, SpeaksChineseAndOffersBothFormatsWithAProposedName) {
    app::ReplaceNumbers({"SF1402983736412"});
    Seen seen = Export([](QFileDialog& dialog) { dialog.reject(); });

    EXPECT_EQ(seen.filters,
              (QStringList{QStringLiteral("excel文件(*.xls) (*.xls)"), QStringLiteral("excel文件(*.xlsx) (*.xlsx)")}));
    EXPECT_TRUE(std::regex_match(seen.fileName.toStdString(), std::regex("快递查询记录-\\d{8}-\\d{4}\\.xls")))
        << seen.fileName.toStdString();
    EXPECT_EQ(seen.folder.toStdString(), rt::GbkToUtf8(rt::call::GetRunDirectory().str()));
    // Qt's own texts, from its Chinese catalogue.
    EXPECT_EQ(seen.title, QStringLiteral("另存为"));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("保存(&S)"))) << seen.buttons.join(u'|').toStdString();
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("取消"))) << seen.buttons.join(u'|').toStdString();
    for (const char* label : {"查找范围：", "文件名称(&N)：", "文件类型："})
        EXPECT_TRUE(seen.labels.contains(QString::fromUtf8(label))) << seen.labels.join(u'|').toStdString();
}

TEST_F(SaveDialog, TheChosenFormatGivesTheNameItsExtension) {
    app::ReplaceNumbers({"SF1402983736412"});
    Export([&](QFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters().value(1));
        emit dialog.filterSelected(dialog.nameFilters().value(1));
        dialog.selectFile(QString::fromStdString(folder_ + "/记录"));
        static_cast<QDialog&>(dialog).accept(); // as the Save button does
    });
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/记录.xlsx"));
}

TEST_F(SaveDialog, TheFolderUsedLastIsRememberedAcrossStarts) {
    const std::string chosen = folder_ + "/导出";
    std::filesystem::create_directory(chosen);
    app::ReplaceNumbers({"SF1402983736412"});
    Export([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(chosen + "/first.xls"));
        static_cast<QDialog&>(dialog).accept(); // as the Save button does
    });
    ASSERT_TRUE(std::filesystem::exists(chosen + "/first.xls"));

    Restart();
    app::ReplaceNumbers({"SF1402983736412"});
    Seen seen = Export([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(seen.folder.toStdString(), chosen);
}

TEST_F(SaveDialog, AFileTheNumbersCameFromIsNotReplacedByTheExport) {
    // Sniffed by its content: a text of numbers under a workbook's name.
    const std::string orders = WriteFile("orders.xls", "SF1402983736412\r\n");
    std::filesystem::create_symlink(orders, folder_ + "/link.xls");
    ASSERT_TRUE(app::LoadNumbers({rt::PathFromSystem(orders)}));
    for (const std::string& chosen : {orders, folder_ + "/link.xls"}) {
        Export([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(chosen));
            ConfirmReplaceWhenAsked();
            static_cast<QDialog&>(dialog).accept(); // as the Save button does, the replace confirmed
        });
        EXPECT_NE(CaptionUtf8().find("这是载入单号的文件，不会用导出覆盖它"), std::string::npos) << CaptionUtf8();
        EXPECT_EQ(ReadFileBytes(orders), "SF1402983736412\r\n") << chosen;
    }
}

// The open and the save commands share the window's one dialog: what the export set up
// must not carry over into the open dialog.
TEST_F(SaveDialog, TheOpenDialogAfterAnExportAsksForNumberFilesAndLoadsTheChosenOne) {
    app::ReplaceNumbers({"SF1402983736412"});
    Export([](QFileDialog& dialog) { dialog.reject(); });
    const std::string numbers = folder_ + "/单号.txt";
    std::ofstream(numbers, std::ios::binary) << "A1\r\nB2\r\n";

    bool opening = false;
    Seen seen = Through([] { app::OnOpenNumberFiles({}); },
                        [&](QFileDialog& dialog) {
                            opening = dialog.acceptMode() == QFileDialog::AcceptOpen;
                            dialog.selectFile(QString::fromStdString(numbers));
                            static_cast<QDialog&>(dialog).accept(); // as the Open button does
                        });
    EXPECT_TRUE(opening);
    EXPECT_EQ(seen.fileName, QString()) << seen.fileName.toStdString();
    EXPECT_EQ(seen.filters.value(0), QStringLiteral("单号文件(*.txt;*.csv;*.xlsx;*.xls) (*.txt *.csv *.xlsx *.xls)"))
        << seen.filters.join(u'|').toStdString();
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(CellUtf8(1, 1), "B2");
}

} // namespace
} // namespace app_testing
