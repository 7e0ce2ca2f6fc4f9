/*
 * Tests the common dialog unit by loading the tool window program, setting the dialog unit's
 * properties through the runtime's property gates, and driving the real file dialog that
 * ShowCommonDialog opens. show() blocks in a modal loop, so each test first queues a step with
 * OnNextModal. That step runs inside the loop, waits for the dialog to become the active modal
 * widget, and then types a name and accepts or rejects. TypeAcceptAndAnswer queues a second step
 * for the message box that accepting may raise. The fixture points InitialDirectory at a temporary
 * directory, sets NoChangeDirectory, and restores the process's current directory on teardown.
 */
#include "CoreUnitsProgram.h"

#include "units/CommonDialog.h"
#include "units/CommonDialogFileDialog.h"
#include "units/CoreLibrary.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace units {
namespace {

using namespace core_unit_tests;
using D = CommonDialogData;

// Each "description|patterns" pair becomes "description (patterns)", with the semicolons between
// patterns turned into spaces. For example, "文本|*.txt;*.log" gives "文本 (*.txt *.log)". Trailing
// whitespace and a blank filter yield no entries.
TEST(CommonDialogFilter, PairsBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"excel文件(*.xls)|*.xls", {"excel文件(*.xls) (*.xls)"}},
        {"excel文件(*.xls)|*.xls||", {"excel文件(*.xls) (*.xls)"}},
        {"文本|*.txt;*.log|全部|*.*  \t", {"文本 (*.txt *.log)", "全部 (*.*)"}},
        {"A|*.a||B|*.b", {"A (*.a)"}}, // an empty description ends the list
        {"A||B|*.b", {"B (*.b)"}},     // a pair without a pattern is left out
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

// Runs `step` on the dialog that the next modal loop shows.
void OnNextModal(std::function<void(QWidget*)> step) {
    // A zero timer fires only once show() has entered its modal loop. The spin then pumps events
    // until a modal widget is active, and hands the step null if none appears before SpinUntil's
    // deadline.
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = nullptr;
        SpinUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        step(modal);
    });
}

// Runs `step` on the message box that the dialog shows next.
void OnNextMessageBox(std::function<void(QMessageBox*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        QMessageBox* box = nullptr;
        // The qobject_cast skips the file dialog, which is still modal, and waits until a message
        // box is the topmost modal widget.
        SpinUntil([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; });
        step(box);
    });
}

// The ASSERTs end this helper early on failure. The name field is found as the dialog's child line
// edit with the object name fileNameEdit.
void Type(QWidget* modal, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // Typed as a user types: into the focused name field, which replaces the selection.
    edit->setFocus();
    // Focus is delivered through the event loop, so the text is written only once the field really
    // holds focus.
    ASSERT_TRUE(SpinUntil([&] { return edit->hasFocus(); }));
    edit->setText(name);
}

// As the Save or Open button does.
void Accept(QWidget* modal) { static_cast<QDialog*>(modal)->accept(); }

void TypeAndAccept(QWidget* modal, const QString& name) {
    Type(modal, name);
    Accept(modal);
}

// Types a name, confirms, and answers the message box that follows with `button`; a
// dialog that stays open afterwards is cancelled. Answers whether a box came.
bool TypeAcceptAndAnswer(QWidget* modal, const QString& name, QMessageBox::StandardButton button) {
    bool asked = false;
    Type(modal, name);
    // The box step is queued before Accept because a box raised during accept() runs its own modal
    // loop. Only a step already waiting on the timer can answer that box.
    OnNextMessageBox([&asked, button, modal](QMessageBox* box) {
        asked = box != nullptr;
        if (box)
            box->button(button)->click();
        // With modal as the timer's context object, the call is dropped if the dialog is gone. A
        // dialog left open, for example after a refusal answered with Ok, is cancelled so that
        // show() can return.
        QTimer::singleShot(0, modal, [modal] {
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
    });
    // This may block inside the box's modal loop until the queued step clicks `button`.
    Accept(modal);
    if (!SpinUntil([&] { return asked; }) && modal->isVisible())
        static_cast<QDialog*>(modal)->reject(); // no box came: end the dialog, not the test run
    return asked;
}

class CommonDialogTest : public ::testing::Test {
protected:
    // Start must come before Load: Start builds and initialises the program, and Load opens its
    // startup window and waits until it is active. InitialDirectory is given in GBK because text
    // properties carry GBK bytes.
    void SetUp() override {
        program.Start({ToolWindow()});
        program.Load();
        ASSERT_TRUE(directory.isValid());
        set(D::InitialDirectory, 0, rt::Utf8ToGbk(directory.path().toStdString()));
        set(D::NoChangeDirectory, 1);
    }
    void TearDown() override { std::filesystem::current_path(startDirectory); }

    // The dialog's own properties follow eight common ones, so a D number is shifted by 8 in both
    // the descriptor table and the property gate. The descriptor's value kind decides whether
    // `text` or `word` is written, and the other argument is ignored.
    void set(int32_t property, uint32_t word, std::string text = {}) {
        if (kProperties[8 + property].valueKind() == rt::kind::kText)
            SetText(kCommonDialog, 8 + property, text);
        else
            SetWord(kCommonDialog, 8 + property, word);
    }
    std::string fileName() { return GetText(kCommonDialog, 8 + D::FileName); }
    // ShowCommonDialog gets one argument, a unit reference to the dialog. Its bool result is true
    // when the user confirmed and false when the user cancelled.
    bool show() {
        rt::Triplet reference = rt::Triplet::Unit(kWindow, kCommonDialog, kTypeCommonDialog);
        auto entry = kCoreCommands[static_cast<size_t>(rt::CoreCommand::ShowCommonDialog)];
        rt::Triplet result = rt::CallCoreCommand(entry, 1, &reference);
        EXPECT_EQ(result.type, rt::kTypeBool);
        return result.asBool();
    }
    // Builds the full path that FileName is expected to hold after confirming: the temporary
    // directory plus `name`, in GBK like the property itself.
    std::string inDirectory(const char* name) {
        return rt::Utf8ToGbk((directory.path() + u'/' + QString::fromUtf8(name)).toStdString());
    }

    const rt::PropertyDescriptor* kProperties = kCommonDialogDescriptor.properties;
    CoreUnitsProgram program;
    QTemporaryDir directory;
    // Captured when the fixture is constructed, before SetUp or any dialog runs, so TearDown can
    // put the process back where it started.
    std::filesystem::path startDirectory = std::filesystem::current_path();
};

// With DefaultExtension ".xls", the typed name "记录" is stored as "记录.xls" inside the temporary
// directory. The filter string reaches the dialog as QtNameFilters output.
TEST_F(CommonDialogTest, SaveDialogAppendsTheDefaultExtensionToATypedName) {
    set(D::DialogType, D::SaveFile);
    set(D::Filter, 0, rt::Gbk("excel文件(*.xls)|*.xls"));
    set(D::DefaultExtension, 0, ".xls");
    set(D::DialogTitle, 0, rt::Gbk("保存记录"));
    QStringList filters;
    QString title;
    OnNextModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        filters = fileDialog->nameFilters();
        title = fileDialog->windowTitle();
        TypeAndAccept(modal, QString::fromUtf8("记录"));
    });
    EXPECT_TRUE(show());
    EXPECT_EQ(filters, QStringList{QString::fromUtf8("excel文件(*.xls) (*.xls)")});
    EXPECT_EQ(title, QString::fromUtf8("保存记录"));
    EXPECT_EQ(fileName(), inDirectory("记录.xls"));

    // A typed extension is kept.
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("book.xlsx")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(fileName(), inDirectory("book.xlsx"));
}

TEST_F(CommonDialogTest, CancelLeavesFileNameUnchanged) {
    set(D::DialogType, D::SaveFile);
    set(D::FileName, 0, "earlier.xls");
    // Text typed before cancelling must not reach FileName.
    OnNextModal([](QWidget* modal) {
        static_cast<QFileDialog*>(modal)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("other");
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(show());
    EXPECT_EQ(fileName(), "earlier.xls");
}

// FilterIndex counts from zero, so 1 selects the second pair, "Sheets".
TEST_F(CommonDialogTest, InitialFileNameAndFilterIndexAreOffered) {
    set(D::DialogType, D::OpenFile);
    set(D::Filter, 0, "Text|*.txt|Sheets|*.xls");
    set(D::FilterIndex, 1);
    set(D::FileName, 0, "start.xls");
    QString selectedFilter, typed;
    OnNextModal([&](QWidget* modal) {
        auto* fileDialog = static_cast<QFileDialog*>(modal);
        selectedFilter = fileDialog->selectedNameFilter();
        typed = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        fileDialog->reject();
    });
    EXPECT_FALSE(show());
    EXPECT_EQ(selectedFilter, QStringLiteral("Sheets")); // shown without its patterns
    EXPECT_EQ(typed, QStringLiteral("start.xls"));
}

TEST_F(CommonDialogTest, OpenDialogRequiresAnExistingFileUnlessToldOtherwise) {
    // Creates a real file so that the existence check has something to find.
    std::ofstream(directory.filePath("present.txt").toStdString()) << "x";
    set(D::DialogType, D::OpenFile);

    // A missing file is refused with a message; the dialog stays until cancelled.
    bool refused = false;
    OnNextModal([&](QWidget* modal) { refused = TypeAcceptAndAnswer(modal, "missing.txt", QMessageBox::Ok); });
    // The refusal keeps the dialog open, the helper then cancels it, and so show() answers false
    // and FileName keeps its empty default.
    EXPECT_FALSE(show());
    EXPECT_TRUE(refused);
    EXPECT_EQ(fileName(), "");

    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("present.txt")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(fileName(), inDirectory("present.txt"));

    // Without FileMustExist a new name is accepted as it is.
    set(D::FileMustExist, 0);
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("new.txt")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(fileName(), inDirectory("new.txt"));
}

TEST_F(CommonDialogTest, PromptCreateAsksBeforeAcceptingANewFile) {
    set(D::DialogType, D::OpenFile);
    set(D::FileMustExist, 0);
    set(D::PromptCreate, 1);
    bool asked = false;
    // Answering Yes lets a nonexistent file be accepted, so show() succeeds and the name is
    // stored.
    OnNextModal([&](QWidget* modal) { asked = TypeAcceptAndAnswer(modal, "created.txt", QMessageBox::Yes); });
    EXPECT_TRUE(show());
    EXPECT_TRUE(asked);
    EXPECT_EQ(fileName(), inDirectory("created.txt"));
}

TEST_F(CommonDialogTest, PathMustExistRefusesAMissingDirectory) {
    set(D::DialogType, D::SaveFile);
    bool refused = false;
    // PathMustExist is on by default, and "nowhere" is not a subdirectory of the temporary
    // directory, so the name is refused.
    OnNextModal([&](QWidget* modal) { refused = TypeAcceptAndAnswer(modal, "nowhere/out.xls", QMessageBox::Ok); });
    EXPECT_FALSE(show());
    EXPECT_TRUE(refused);

    set(D::PathMustExist, 0);
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("nowhere/out.xls")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(fileName(), inDirectory("nowhere/out.xls"));
}

TEST_F(CommonDialogTest, OverwritePromptGuardsAnExistingFile) {
    std::ofstream(directory.filePath("old.xls").toStdString()) << "x";
    set(D::DialogType, D::SaveFile);
    bool asked = false;
    // OverwritePrompt is on by default, so choosing the existing old.xls raises a box, and Yes
    // confirms it.
    OnNextModal([&](QWidget* modal) { asked = TypeAcceptAndAnswer(modal, "old.xls", QMessageBox::Yes); });
    EXPECT_TRUE(show());
    EXPECT_TRUE(asked);

    set(D::OverwritePrompt, 0);
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("old.xls")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(fileName(), inDirectory("old.xls"));
}

TEST_F(CommonDialogTest, ConfirmingChangesTheCurrentDirectoryUnlessNoChangeDirectory) {
    set(D::DialogType, D::SaveFile);
    // The fixture set NoChangeDirectory to 1, so confirming leaves the process's current directory
    // alone.
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("a.xls")); });
    EXPECT_TRUE(show());
    EXPECT_EQ(std::filesystem::current_path(), startDirectory);

    set(D::NoChangeDirectory, 0);
    OnNextModal([](QWidget* modal) { TypeAndAccept(modal, QStringLiteral("a.xls")); });
    EXPECT_TRUE(show());
    // With NoChangeDirectory 0, confirming moves the current directory to the folder of the chosen
    // file, here the temporary directory.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(directory.path().toStdString()));
}

TEST_F(CommonDialogTest, FontAndHelpTypesShowNothingAndAnswerFalse) {
    // Neither type opens a modal widget, and both return false at once.
    for (uint32_t type : {D::Font, D::Help}) {
        set(D::DialogType, type);
        EXPECT_FALSE(show());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(CommonDialogTest, AnotherKindOfUnitShowsNothing) {
    // A reference to a button unit instead of the dialog is rejected with false and no dialog.
    rt::Triplet button = rt::Triplet::Unit(kWindow, kStartButton, kTypeButton);
    rt::Triplet result =
        rt::CallCoreCommand(kCoreCommands[static_cast<size_t>(rt::CoreCommand::ShowCommonDialog)], 1, &button);
    EXPECT_EQ(result.type, rt::kTypeBool);
    EXPECT_FALSE(result.asBool());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CommonDialogTest, EveryPropertyIsStoredAndReadBack) {
    struct Case {
        int32_t property;
        uint32_t written;
        uint32_t stored;
    };
    // DialogType is held in a range: 9 is stored as 3 and 0xFFFFFFFF as 0. FilterIndex stores
    // 0xFFFFFFFE as 0 but keeps 4. The switches store any nonzero value as 1, and HelpCommand
    // stores 8 as 5.
    const Case words[] = {
        {D::DialogType, 9, 3},
        {D::DialogType, 0xFFFFFFFF, 0},
        {D::FilterIndex, 0xFFFFFFFE, 0},
        {D::FilterIndex, 4, 4},
        {D::PromptCreate, 7, 1},
        {D::FileMustExist, 0, 0},
        {D::OverwritePrompt, 0, 0},
        {D::PathMustExist, 0, 0},
        {D::NoChangeDirectory, 2, 1},
        {D::FontColor, 0x123456, 0x123456},
        {D::FontBold, 1, 1},
        {D::FontItalic, 1, 1},
        {D::FontStrikeout, 1, 1},
        {D::FontUnderline, 1, 1},
        {D::FontSize, 14, 14},
        {D::HelpCommand, 8, 5},
        {D::HelpContext, 77, 77},
    };
    for (const Case& c : words) {
        set(c.property, c.written);
        EXPECT_EQ(GetWord(kCommonDialog, 8 + c.property), c.stored) << c.property;
    }
    const int32_t texts[] = {D::DialogTitle,      D::FileName, D::Filter,  D::InitialDirectory,
                             D::DefaultExtension, D::FontName, D::HelpFile};
    for (int32_t property : texts) {
        // Each text property gets a distinct GBK value that ends with its own number, so a swapped
        // slot would show.
        std::string value = rt::Gbk("文本 ") + std::to_string(property);
        set(property, 0, value);
        EXPECT_EQ(GetText(kCommonDialog, 8 + property), value);
    }

    // The data image keeps all 22 of them and creates the same unit again.
    auto& unit = program.unitAs<CommonDialog>(kCommonDialog);
    auto allData = rt::FindOperation<rt::op::GetAllData>(&kCommonDialogDescriptor, rt::op::kGetAllData);
    // Recreating the unit from its own data image must reproduce every property's word and bytes.
    auto copy = CreateUnit(kCommonDialogDescriptor, allData(unit));
    ASSERT_NE(copy, nullptr);
    auto read = rt::FindOperation<rt::op::GetProperty>(&kCommonDialogDescriptor, rt::op::kGetProperty);
    for (int32_t property = 0; property < D::PropertyCount; ++property) {
        rt::PropertyValue a = read(unit, property);
        rt::PropertyValue b = read(*copy, property);
        EXPECT_EQ(a.word, b.word) << property;
        EXPECT_EQ(a.bytes, b.bytes) << property;
    }
}

TEST_F(CommonDialogTest, UnitWindowNeverShows) {
    QWidget* window = program.unit(kCommonDialog)->widget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("_QX_CommonDlg"));
    // Neither showing the widget directly nor setting the common visible property makes the
    // dialog's window visible.
    window->show();
    SetWord(kCommonDialog, 5, 1); // the common property "visible"
    EXPECT_FALSE(window->isVisible());
}

TEST(CommonDialogData, DefaultsNewerAndMalformedBlocks) {
    // An empty block yields the defaults instead of failing.
    std::optional<CommonDialogData> defaults = ReadCommonDialogData({});
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->dialogType, D::OpenFile);
    EXPECT_EQ(defaults->fileMustExist, 1);
    EXPECT_EQ(defaults->overwritePrompt, 1);
    EXPECT_EQ(defaults->pathMustExist, 1);
    EXPECT_EQ(defaults->promptCreate, 0);
    EXPECT_EQ(defaults->noChangeDirectory, 0);

    std::vector<std::byte> block = WriteCommonDialogData(*defaults);
    // The size is 4 + 60 + 7 = 71, where each empty text takes one byte.
    EXPECT_EQ(block.size(), 4u + 15 * 4 + 7); // version, fifteen words, seven empty texts
    std::vector<std::byte> newer = block;
    // Raising the leading version field to 2 makes the block unreadable, and so does cutting off
    // its last byte. CreateUnit answers null for both.
    newer[0] = std::byte{2};
    std::vector<std::byte> truncated(block.begin(), block.end() - 1);
    for (const auto* bad : {&newer, &truncated})
        EXPECT_EQ(CreateUnit(kCommonDialogDescriptor, *bad), nullptr);

    EXPECT_STREQ(kCommonDialogDescriptor.englishName, "CommonDlg");
    EXPECT_EQ(kCommonDialogDescriptor.flags, 0x80008040u);
    EXPECT_EQ(kCommonDialogDescriptor.propertyCount, 30);
}

} // namespace
} // namespace units
