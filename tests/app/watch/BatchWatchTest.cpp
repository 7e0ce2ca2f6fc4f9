// The window watching parcels over days: a row whose parcel stopped moving turns 停滞 with
// its own tint, a row that changed since its number's previous query in the history is bold
// and says so in its tooltip until the next batch, and the caption counts the changes; the
// rows that turned 异常, 停滞 or 已签收 are told to the desktop's notification service (the
// test of that runs under dbus-run-session, against a fake service on the private bus).

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/rows/ToolHistory.h"
#include "app/view/MainWindowIds.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Settings.h"
#include "runtime/window/WindowGates.h"
#include "support/FakeNotificationService.h"
#include "units/ListView.h"

#include <QBrush>
#include <QDBusMessage>
#include <QFont>

#include <cstdlib>
#include <string>

namespace app_testing {
namespace {

using namespace app::ids;

// Five days after the stand-in's newest entries (2026-12-01 08:MM, China time).
constexpr char kFiveDaysLater[] = "2026-12-06 12:00:00";

class BatchWatch : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        ASSERT_TRUE(rt::WriteSetting("stalled_days", "3"));
        ASSERT_EQ(app::History().open({folder_ + "/history.sqlite", false}).message(), "");
    }
    void TearDown() override {
        // The default again, whatever a test stored.
        rt::WriteSetting("stalled_days", "3");
        ::setenv("PARCELQ_NOW", testing_support::kStandInNow, 1);
        app::History().close();
        ToolFixture::TearDown();
    }
    // What the view shows of a row once the list has told it about its rows.
    QVariant Shown(int32_t row, int role) {
        auto* list = dynamic_cast<units::ListView*>(rt::FindUnit(kWindow, kList));
        EXPECT_NE(list, nullptr);
        list->model().flushUpdates();
        return list->model().data(list->model().index(row, 2), role);
    }
    std::string Tip(int32_t row) { return Shown(row, Qt::ToolTipRole).toString().toStdString(); }
    bool Bold(int32_t row) { return Shown(row, Qt::FontRole).value<QFont>().bold(); }
    QRgb Tint(int32_t row) { return Shown(row, Qt::BackgroundRole).value<QBrush>().color().rgb(); }
    std::string StatusOf(int32_t row) { return std::string(app::StatusName(app::Rows().status(row))); }
};

TEST_F(BatchWatch, AStalledRowIsMarkedChangedUntilTheNextBatch) {
    Drop(WriteFile("numbers.txt", "T1\r\nS2\r\n"));
    RunBatch();
    // Asked for the first time: nothing changed, hours since the latest entry.
    EXPECT_EQ(StatusOf(0), "运输中");
    EXPECT_FALSE(Bold(0));
    EXPECT_EQ(Tip(0), "状态：运输中\n最新轨迹距今：0天");
    EXPECT_EQ(CaptionUtf8().find("更新"), std::string::npos) << CaptionUtf8();
    const QRgb inTransit = Tint(0);

    ::setenv("PARCELQ_NOW", kFiveDaysLater, 1);
    RunBatch();
    EXPECT_EQ(StatusOf(0), "停滞");
    EXPECT_EQ(rt::GbkToUtf8(app::Rows().reason(0)), "已停滞5天（运输中）");
    EXPECT_NE(Tint(0), inTransit);
    EXPECT_TRUE(Bold(0));
    EXPECT_EQ(Tip(0), "状态：停滞\n原因：已停滞5天（运输中）\n最新轨迹距今：5天\n有更新：运输中 → 停滞");
    // The signed parcel did not change.
    EXPECT_EQ(StatusOf(1), "已签收");
    EXPECT_FALSE(Bold(1));
    EXPECT_EQ(Tip(1), "状态：已签收\n最新轨迹距今：5天");
    const std::string changed = " 更新【1】";
    ASSERT_GE(CaptionUtf8().size(), changed.size()) << CaptionUtf8();
    EXPECT_EQ(CaptionUtf8().substr(CaptionUtf8().size() - changed.size()), changed) << CaptionUtf8();

    // Still stalled the next time: no change, and the mark of the batch before is gone.
    RunBatch();
    EXPECT_EQ(StatusOf(0), "停滞");
    EXPECT_FALSE(Bold(0));
    EXPECT_EQ(Tip(0), "状态：停滞\n原因：已停滞5天（运输中）\n最新轨迹距今：5天");
    EXPECT_EQ(CaptionUtf8().find("更新"), std::string::npos) << CaptionUtf8();
}

TEST_F(BatchWatch, ABadStoredStalledDaysRefusesTheStartAndSaysWhy) {
    Drop(WriteFile("numbers.txt", "T1\r\n"));
    ASSERT_TRUE(rt::WriteSetting("stalled_days", "0"));
    ClickButton(kStartButton);
    EXPECT_FALSE(app::BatchRunning());
    EXPECT_EQ(CaptionUtf8(), "停滞提醒天数须为 1 到 30 之间的整数");
    EXPECT_EQ(StatusOf(0), "");
}

class BatchWatchOnABus : public BatchWatch {};

TEST_F(BatchWatchOnABus, RowsThatTurnedStalledAreToldToTheDesktop) {
    testing_support::FakeNotificationService service;
    if (!service.registered())
        GTEST_SKIP() << "needs a session bus of its own without a notification service: run under dbus-run-session";
    Drop(WriteFile("numbers.txt", "T1\r\nT2\r\nS3\r\n"));
    RunBatch();
    ::setenv("PARCELQ_NOW", kFiveDaysLater, 1);
    RunBatch();
    ASSERT_TRUE(Pump([&] { return !service.received().empty(); }, std::chrono::seconds(10)));
    // Only the batch that changed rows said so.
    ASSERT_EQ(service.received().size(), 1u);
    const QList<QVariant> args = service.received()[0].arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[3].toString().toStdString(), "单号状态有变化");
    EXPECT_EQ(args[4].toString().toStdString(), "停滞 2 个");
}

} // namespace
} // namespace app_testing
