// Each row's status as the list shows it, the re-query of failed rows and the filter
// that shows only the rows needing attention.

#include "tests/app/ToolFixture.h"

#include "app/batch/BatchQuery.h"
#include "app/results/ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"
#include "app/watch/StatusFilter.h"
#include "app/window/Triage.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "units/ListView.h"
#include "units/ListViewLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace app_testing {
namespace {

using namespace app::ids;
using app::RowStatus;

// Points the tool at another service until the object goes.
class ServiceSwitch {
public:
    ServiceSwitch(const std::string& address, std::string usual) : usual_(std::move(usual)) {
        ::setenv("PARCEL_SERVICE", address.c_str(), 1);
    }
    ~ServiceSwitch() { ::setenv("PARCEL_SERVICE", usual_.c_str(), 1); }
    ServiceSwitch(const ServiceSwitch&) = delete;
    ServiceSwitch& operator=(const ServiceSwitch&) = delete;

private:
    std::string usual_;
};

class Triage : public ToolFixture {
protected:
    units::ListView& List() {
        auto* list = dynamic_cast<units::ListView*>(rt::FindUnit(kWindow, kList));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // What the view shows of a row once the list has told it about its rows.
    QVariant Shown(int32_t row, int role) {
        units::ListView& list = List();
        list.model().flushUpdates();
        return list.model().data(list.model().index(row, 2), role);
    }
    bool HiddenInView(int32_t row) {
        List().model().flushUpdates();
        return List().reportView()->isRowHidden(row);
    }
    bool MenuFlag(uint32_t item, int32_t property) {
        app::PrepareTriageMenu();
        return rt::GetUnitProperty(kWindow, item, property, -1) != 0;
    }
    std::string StatusOf(int32_t row) { return std::string(app::StatusName(app::Rows().status(row))); }
    // Whether each of the first `count` rows is hidden from the view.
    std::vector<bool> Hidden(int32_t count) {
        std::vector<bool> hidden;
        for (int32_t row = 0; row < count; ++row)
            hidden.push_back(HiddenInView(row));
        return hidden;
    }
    // The 筛选 items' captions as the popup would show them now.
    std::vector<std::string> Captions() {
        app::PrepareTriageMenu();
        std::vector<std::string> captions;
        for (int32_t i = 0; i < app::kFilterChoiceCount; ++i) {
            rt::Text caption = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(
                rt::GetUnitProperty(kWindow, kMenuFilterFirst + static_cast<uint32_t>(i), kMenuPropertyCaption, -1))));
            captions.push_back(rt::GbkToUtf8(caption.view()));
        }
        return captions;
    }
    static constexpr int32_t kNeedsAttention = app::kFilterChoiceCount - 1;
};

TEST_F(Triage, RowsAreTintedByStatusAndTheTooltipSaysWhy) {
    Drop(WriteFile("kinds.txt", "A1\r\nG1\r\nT1\r\nL1\r\nR1\r\nM1\r\nC1\r\n\r\n"));
    const QColor plain = Shown(0, Qt::BackgroundRole).value<QBrush>().color();
    RunBatch();

    const char* statuses[] = {"已签收", "派送中", "运输中", "已揽收", "异常", "无记录", "查询失败", "空单号"};
    std::set<QRgb> tints;
    for (int32_t row = 0; row < 8; ++row) {
        EXPECT_EQ(StatusOf(row), statuses[row]) << row;
        QColor background = Shown(row, Qt::BackgroundRole).value<QBrush>().color();
        if (row < 7)
            EXPECT_TRUE(tints.insert(background.rgb()).second) << "each status its own tint: " << statuses[row];
        else
            EXPECT_EQ(background, plain) << "an empty line keeps the list's colour";
    }
    // The stand-in's entries are hours old at the pinned now.
    EXPECT_EQ(Shown(0, Qt::ToolTipRole).toString().toStdString(), "状态：已签收\n最新轨迹距今：0天");
    EXPECT_EQ(Shown(5, Qt::ToolTipRole).toString().toStdString(), "状态：无记录\n原因：查不到这个单号所属的快递公司");
    std::string failed = Shown(6, Qt::ToolTipRole).toString().toStdString();
    EXPECT_EQ(failed.rfind("状态：查询失败\n原因：", 0), 0u) << failed;
    EXPECT_GT(failed.size(), std::string("状态：查询失败\n原因：").size()) << failed;
}

TEST_F(Triage, RequeryAsksAgainOnlyAboutTheFailedRowsAndFillsThemInPlace) {
    EXPECT_TRUE(MenuFlag(kMenuRequeryFailed, kMenuPropertyDisabled)) << "nothing failed yet";
    // The service answers each F number's first trace request with 500, which is not retried
    // within the batch, and answers the later ones.
    Drop(WriteFile("flaky.txt", "A7\r\nF71\r\nG7\r\nF72\r\n"));
    RunBatch();
    EXPECT_EQ(CaptionUtf8().rfind(" 失败【2】"), CaptionUtf8().size() - std::string(" 失败【2】").size())
        << CaptionUtf8();
    EXPECT_EQ(StatusOf(1), "查询失败");
    EXPECT_EQ(rt::GbkToUtf8(app::Rows().reason(1)), "服务内部出错 (HTTP 500)");
    EXPECT_EQ(StatusOf(3), "查询失败");
    EXPECT_FALSE(MenuFlag(kMenuRequeryFailed, kMenuPropertyDisabled));

    // A row that is not asked again keeps whatever it shows.
    units::call::SetCellText(ListRef(), 0, 2, "untouched");
    app::OnRequeryFailed({});
    EXPECT_TRUE(MenuFlag(kMenuRequeryFailed, kMenuPropertyDisabled)) << "a batch runs";
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));

    EXPECT_EQ(CaptionUtf8().rfind("查询完毕 一共查询【2】个单号", 0), 0u) << CaptionUtf8();
    EXPECT_EQ(CaptionUtf8().find("失败"), CaptionUtf8().rfind("失败")) << "no failed count: " << CaptionUtf8();
    for (int32_t row : {1, 3}) {
        EXPECT_EQ(StatusOf(row), "已签收") << row;
        EXPECT_EQ(app::Rows().reason(row), "") << row;
        EXPECT_EQ(CellUtf8(row, 2), SimTraceCell(CellUtf8(row, 1))) << row;
        EXPECT_EQ(Shown(row, Qt::ToolTipRole).toString().toStdString(), "状态：已签收\n最新轨迹距今：0天") << row;
    }
    EXPECT_EQ(CellUtf8(0, 2), "untouched");
    EXPECT_EQ(StatusOf(2), "派送中");
    EXPECT_TRUE(MenuFlag(kMenuRequeryFailed, kMenuPropertyDisabled)) << "nothing failed any more";
}

// A row the service turned away is asked again within the batch and gets the status of its
// answer; only when its retries are spent is it 查询失败, with what the one-at-a-time batch
// leaves in its cells.
TEST_F(Triage, ATurnedAwayRowFailsOnlyOnceItsRetriesAreSpent) {
    const std::string numbers = WriteFile("three.txt", "A5\r\nB5\r\nG5\r\n");
    struct Case {
        int32_t retries;
        std::vector<std::vector<std::string>> rows; // trace, company, status, reason
        std::string captionEnd;
    };
    // Every fourth request the service receives gets 503: one number at a time, that is
    // B5's trace request first.
    const Case cases[] = {
        {2,
         {{SimTraceCell("A5"), SimCompany("A5"), "已签收", ""},
          {SimTraceCell("B5"), SimCompany("B5"), "已签收", ""},
          {SimTraceCell("G5"), SimCompany("G5"), "派送中", ""}},
         "s"},
        {0,
         {{SimTraceCell("A5"), SimCompany("A5"), "已签收", ""},
          {"", SimCompany("B5"), "查询失败", "服务暂时不可用 (HTTP 503)"},
          {SimTraceCell("G5"), SimCompany("G5"), "派送中", ""}},
         "s 失败【1】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        testing_support::TrackingSim flaky({"--fail-every", "4"});
        ASSERT_TRUE(flaky.running()) << flaky.error();
        {
            ServiceSwitch useFlaky(flaky.address(), sim_->address());
            UseLimits(1, 0, c.retries);
            Drop(numbers);
            RunBatch();
        }

        const std::string caption = CaptionUtf8();
        ASSERT_GE(caption.size(), c.captionEnd.size());
        EXPECT_EQ(caption.substr(caption.size() - c.captionEnd.size()), c.captionEnd) << caption;
        for (int32_t row = 0; row < 3; ++row) {
            const std::vector<std::string> shown = {CellUtf8(row, 2), CellUtf8(row, 3), StatusOf(row),
                                                    rt::GbkToUtf8(app::Rows().reason(row))};
            EXPECT_EQ(shown, c.rows[static_cast<size_t>(row)]) << row;
        }
    }
}

TEST_F(Triage, TheFilterHidesRowsFromTheViewOnly) {
    Drop(WriteFile("mixed.txt", "A8\r\nR8\r\nT8\r\nC8\r\n\r\nL8\r\n"));
    RunBatch();
    const std::string records = folder_ + "/records.txt";
    ASSERT_EQ(app::ExportTextRecords(records).message(), "");
    const std::string unfiltered = ReadFileBytes(records);
    ASSERT_NE(unfiltered.find("L8"), std::string::npos);
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 1);
    app::OnCopyAll({});
    const std::string copiedUnfiltered = QApplication::clipboard()->text().toStdString();

    EXPECT_TRUE(MenuFlag(kMenuFilterFirst, kMenuPropertyChecked)) << "全部 at first";
    app::OnFilterChosen<kNeedsAttention>({});
    EXPECT_TRUE(MenuFlag(kMenuFilterFirst + kNeedsAttention, kMenuPropertyChecked));
    EXPECT_FALSE(MenuFlag(kMenuFilterFirst, kMenuPropertyChecked));
    // 已签收, 异常, 运输中, 查询失败, 空单号, 已揽收: only 异常 and 查询失败 need someone to act.
    EXPECT_EQ(Hidden(6), (std::vector<bool>{true, false, true, false, true, true}));

    // The commands, the exports and the row numbers still see every row.
    EXPECT_EQ(RowCount(), 6);
    EXPECT_EQ(CellUtf8(5, 0), "6");
    ASSERT_EQ(app::ExportTextRecords(records).message(), "");
    EXPECT_EQ(ReadFileBytes(records), unfiltered);
    rt::SetUnitProperty(kWindow, kList, kPropertyCurrentSelection, -1, 1);
    app::OnCopyAll({});
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), copiedUnfiltered);
    EXPECT_NE(copiedUnfiltered.find("R8"), std::string::npos);

    // One status: 空单号 (choice 9) shows the empty line alone.
    app::OnFilterChosen<9>({});
    EXPECT_EQ(Hidden(6), (std::vector<bool>{true, true, true, true, false, true}));

    // A row that fails after the filter is on shows; one that succeeds hides.
    app::OnFilterChosen<kNeedsAttention>({});
    Drop(WriteFile("again.txt", "A9\r\nC9\r\n"));
    RunBatch();
    EXPECT_EQ(Hidden(2), (std::vector<bool>{true, false}));

    app::OnFilterChosen<0>({});
    EXPECT_TRUE(MenuFlag(kMenuFilterFirst, kMenuPropertyChecked));
    EXPECT_EQ(Hidden(2), (std::vector<bool>{false, false}));
}

// The counts in the 筛选 items follow the rows while a batch runs.
TEST_F(Triage, TheFilterCountsFollowARunningBatch) {
    testing_support::TrackingSim slow({"--delay-ms", "150"});
    ASSERT_TRUE(slow.running()) << slow.error();
    ServiceSwitch useSlow(slow.address(), sim_->address());
    Drop(WriteFile("slow.txt", "A1\r\nR1\r\nC1\r\nA2\r\n"));
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"全部 (4)", "已签收 (0)", "派送中 (0)", "运输中 (0)", "已揽收 (0)", "异常 (0)",
                                        "停滞 (0)", "无记录 (0)", "查询失败 (0)", "空单号 (0)", "需要处理的 (0)"}));
    ClickButton(kStartButton);
    // One number at a time, each asked twice with a pause: the first two rows are in well
    // before the last.
    ASSERT_TRUE(Pump([] { return app::Rows().status(1) != RowStatus::NotQueried; }));
    std::vector<std::string> during = Captions();
    ASSERT_TRUE(app::BatchRunning()) << "the service answers too fast for this test";
    EXPECT_EQ(during[1], "已签收 (1)");
    EXPECT_EQ(during[5], "异常 (1)");
    EXPECT_EQ(during[10], "需要处理的 (1)");
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); }));
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"全部 (4)", "已签收 (2)", "派送中 (0)", "运输中 (0)", "已揽收 (0)", "异常 (1)",
                                        "停滞 (0)", "无记录 (0)", "查询失败 (1)", "空单号 (0)", "需要处理的 (2)"}));
}

} // namespace
} // namespace app_testing
