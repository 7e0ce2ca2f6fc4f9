// The settings dialog takes values only when its check accepts them; a refusal shows
// in the dialog, which stays open with what the user typed.

#include "CoreUnitsProgram.h"

#include "units/SettingsDialog.h"
#include "units/SettingsDialogWidget.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace units {
namespace {

using namespace core_unit_tests;

// Two fields with their defaults; only the first is inspected by the check.
const std::vector<SettingsField> kFields = {{"同时查询数", "4"}, {"服务地址", "127.0.0.1:7878"}};

// An empty string accepts the values and anything else is the message shown; only "0" in the first
// field is refused, and at() throws when no values are given.
std::string RefuseZero(const std::vector<std::string>& values) {
    return values.at(0) == "0" ? "同时查询数须为 1 到 16 之间的整数" : "";
}

// Null when the dialog has no button box or that button is absent, which the test asserts against
// before clicking.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

TEST(SettingsDialog, RefusesABadValueWithItsMessageAndTakesTheCorrectedOne) {
    CoreUnitsProgram program; // the application
    SettingsDialog dialog("设置", kFields, RefuseZero);
    auto* parallel = dialog.findChild<QLineEdit*>(QStringLiteral("field0"));
    auto* refusal = dialog.findChild<QLabel*>(QStringLiteral("refusal"));
    ASSERT_NE(parallel, nullptr);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(parallel->text(), QStringLiteral("4"));
    ASSERT_NE(Button(dialog, QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    dialog.show();

    parallel->setText(QStringLiteral("0"));
    Button(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dialog.isVisible());
    // A refused click neither accepts nor closes, so the result stays at its initial Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(refusal->isHidden());
    EXPECT_EQ(refusal->text(), QStringLiteral("同时查询数须为 1 到 16 之间的整数"));

    // The spaces around 8 are gone in the returned values, and the untouched second field keeps
    // its default.
    parallel->setText(QStringLiteral(" 8 "));
    Button(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values(), (std::vector<std::string>{"8", "127.0.0.1:7878"}));
}

TEST(SettingsDialog, ShowAnswersTheValuesOrNothingWhenCancelled) {
    CoreUnitsProgram program;
    for (bool confirm : {true, false}) {
        // ShowSettingsDialog blocks in its own modal loop, so the zero-delay timer runs inside
        // that loop and waits until the dialog is the active modal widget.
        QTimer::singleShot(0, [confirm] {
            QWidget* modal = nullptr;
            SpinUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
            auto* dialog = qobject_cast<QDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The second field is edited in both runs, so the cancelled run shows that edits are
            // discarded rather than returned.
            dialog->findChild<QLineEdit*>(QStringLiteral("field1"))->setText(QStringLiteral("example.org:80"));
            Button(*dialog, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        auto values = ShowSettingsDialog("设置", kFields, RefuseZero);
        if (confirm)
            EXPECT_EQ(values, (std::optional<std::vector<std::string>>({"4", "example.org:80"})));
        else
            EXPECT_EQ(values, std::nullopt);
    }
}

} // namespace
} // namespace units
