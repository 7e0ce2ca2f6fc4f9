// The 设置… item: the dialog shows the stored settings, refuses a bad value with its
// range and stores only what the user confirms.

#include "tests/app/ToolFixture.h"

#include "app/query/QuerySettings.h"
#include "app/watch/WatchSettings.h"
#include "app/window/SettingsCommand.h"

#include "runtime/Settings.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace app_testing {
namespace {

class SettingsCommand : public ToolFixture {
protected:
    // Runs the menu item's handler; `step` acts on its dialog.
    void ChooseSettings(std::function<void(QDialog&)> step) {
        bool stepped = false;
        // The zero-delay timer fires only once an event loop runs, which is the dialog's modal
        // loop that OnSettingsChosen opens below, so the lambda finds the dialog as the active
        // modal widget. The by-reference captures stay valid because OnSettingsChosen returns only
        // after that loop ends.
        QTimer::singleShot(0, [&] {
            QDialog* dialog = nullptr;
            // Waits up to five seconds for a QDialog to become the active modal widget; if none
            // comes, `stepped` stays false and the expectation below reports it.
            Pump([&] { return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; },
                 std::chrono::seconds(5));
            if (!dialog)
                return;
            stepped = true;
            step(*dialog);
            // A step that did not confirm leaves the dialog open; rejecting it ends the modal loop
            // so OnSettingsChosen returns, and this is how the cancelled case at the end of the
            // test works.
            if (dialog->isVisible())
                dialog->reject();
        });
        app::OnSettingsChosen({});
        EXPECT_TRUE(stepped) << "no dialog came";
    }
    static QLineEdit* Field(QDialog& dialog, int i) {
        // Fields are found by object name, "field0" to "field5" in the order parallel, rate per
        // second, retries, service address, stalled days, refresh minutes.
        return dialog.findChild<QLineEdit*>(QStringLiteral("field%1").arg(i));
    }
    static void Confirm(QDialog& dialog) {
        // Clicking OK closes the dialog only when every value passes; on a refusal it stays
        // visible with the reason in its "refusal" label.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
};

TEST_F(SettingsCommand, ConfirmedValuesAreStoredAndBadOnesRefused) {
    ChooseSettings([](QDialog& dialog) {
        ASSERT_NE(Field(dialog, 3), nullptr);
        EXPECT_EQ(Field(dialog, 0)->text(), QStringLiteral("1")); // the fixture's stored value
        EXPECT_EQ(Field(dialog, 1)->text(), QStringLiteral("0"));
        EXPECT_EQ(Field(dialog, 3)->text(), QString());
        // 0 is below the 1 to 16 range, so the next Confirm must be refused.
        Field(dialog, 0)->setText(QStringLiteral("0"));
        Confirm(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("refusal"))->text(),
                  QStringLiteral("同时查询数须为 1 到 16 之间的整数"));
        Field(dialog, 0)->setText(QStringLiteral("8"));
        Field(dialog, 2)->setText(QStringLiteral("3"));
        Field(dialog, 3)->setText(QStringLiteral("tracking.example:8080"));
        // The watching settings follow the service address, with their defaults.
        ASSERT_NE(Field(dialog, 5), nullptr);
        EXPECT_EQ(Field(dialog, 4)->text(), QStringLiteral("3"));
        EXPECT_EQ(Field(dialog, 5)->text(), QStringLiteral("0"));
        // 5 minutes falls between the allowed 0 and the 10 to 1440 range, so it is refused.
        Field(dialog, 5)->setText(QStringLiteral("5"));
        Confirm(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("refusal"))->text(),
                  QStringLiteral("自动刷新间隔（分钟）须为 0（关闭）或 10 到 1440 之间的整数"));
        // 7 days is within 1 to 30 and 60 minutes within 10 to 1440, so this Confirm closes the
        // dialog.
        Field(dialog, 4)->setText(QStringLiteral("7"));
        Field(dialog, 5)->setText(QStringLiteral("60"));
        Confirm(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    auto limits = app::StoredLimits();
    ASSERT_TRUE(limits) << limits.message();
    EXPECT_EQ(limits->parallel, 8);
    EXPECT_EQ(limits->ratePerSecond, 0);
    EXPECT_EQ(limits->retries, 3);
    EXPECT_EQ(rt::ReadSetting("service"), std::optional<std::string>("tracking.example:8080"));
    auto watch = app::StoredWatchSettings();
    ASSERT_TRUE(watch) << watch.message();
    EXPECT_EQ(watch->stalledDays, 7);
    EXPECT_EQ(watch->refreshMinutes, 60);

    // Cancelled: nothing changes.
    ChooseSettings([](QDialog& dialog) { Field(dialog, 0)->setText(QStringLiteral("2")); });
    // The step set 2 but never confirmed, so the stored 8 from the first dialog stands.
    EXPECT_EQ(rt::ReadSetting("parallel"), std::optional<std::string>("8"));
}

TEST(SettingsCheck, RefusesTheFirstBadValue) {
    struct Case {
        std::vector<std::string> values;
        const char* refusal;
    };
    // Values follow the dialog's field order; the second case sits on the upper bounds (16, 10,
    // 30, 1440) and the lower rate bound 0, and each later case breaks exactly one value.
    const Case cases[] = {
        {{"4", "10", "2", "", "3", "0"}, ""},
        {{"16", "0", "10", "[::1]:8080", "30", "1440"}, ""},
        {{"4", "1001", "2", "", "3", "0"}, "每秒请求上限须为 0 到 1000 之间的整数"},
        {{"4", "10", "x", "", "3", "0"}, "重试次数须为 0 到 10 之间的整数"},
        {{"4", "10", "2", "host/path", "3", "0"}, "服务地址须为 主机 或 主机:端口（端口 1 到 65535）"},
        {{"4", "10", "2", "host:0", "3", "0"}, "服务地址须为 主机 或 主机:端口（端口 1 到 65535）"},
        {{"4", "10", "2", "", "0", "0"}, "停滞提醒天数须为 1 到 30 之间的整数"},
        {{"4", "10", "2", "", "3", "9"}, "自动刷新间隔（分钟）须为 0（关闭）或 10 到 1440 之间的整数"},
    };
    for (const Case& c : cases) {
        rt::Status checked = app::CheckSettings(c.values);
        // An empty refusal stands for an accepted set of values.
        EXPECT_EQ(checked.ok(), *c.refusal == '\0') << c.values[0];
        EXPECT_EQ(checked.message(), c.refusal) << c.values[0];
    }
}

} // namespace
} // namespace app_testing
