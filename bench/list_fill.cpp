// list_fill: filling the tool's list as a batch does.
//
// Case: 100,000 rows appended one at a time with InsertRow, then SetCellText on
// columns 1, 2 and 3 of every row, every call through the library command gate
// into the super list box (created from the tool's block, report view, shown).
// Reference: the same fill of a bare QAbstractTableModel over a std::vector of
// rows, one insertion and one dataChanged per call, with a QTableView of the same
// columns attached and shown, and no runtime in between.
// Both sides turn the event loop every kPumpEvery calls, so repaints happen and
// count. Several rounds each, alternating; the medians are compared. The list's
// heap use per row beyond its cell texts is reported too.

#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/WindowSystem.h"
#include "runtime/window/UnitType.h"
#include "units/ListBoxLibrary.h"
#include "units/ListView.h"
#include "units/ListViewRecords.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100'000;
constexpr int kRounds = 5;
constexpr int kPumpEvery = 1'000;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetBytesPerRow = 200;
constexpr uint32_t kWindowId = rt::kStartupWindowId;
constexpr uint32_t kListId = 0x16010003;
constexpr int kColumnWidths[] = {40, 120, 490, 114};
const char* const kColumnTitles[] = {"编号", "单号", "地点和跟踪进度", "快递公司"};

// The texts of one row, in GBK for the list and in UTF-8 for the bare model.
struct RowTexts {
    std::array<std::string, 3> gbk;
    std::array<std::string, 3> utf8;
};

RowTexts TextsOf(int row) {
    char number[32];
    std::snprintf(number, sizeof number, "YT%013d", 4'300'000 + row);
    std::string trace = "【上海市】快件已签收，签收人：本人，感谢使用 " + std::to_string(row);
    RowTexts t;
    t.utf8 = {number, trace, "yuantong"};
    for (int c = 0; c < 3; ++c)
        t.gbk[c] = rt::Utf8ToGbk(t.utf8[c]);
    return t;
}

// Finds the one list for the command gate, as the window layer does.
class BenchWindowSystem final : public rt::WindowSystem {
public:
    rt::UnitObject* unit = nullptr;
    void CreateHiddenOwner() override {}
    void LoadTemplate(std::span<const std::byte>) override {}
    void ReleaseWindows() override {}
    void DestroyHiddenOwner() override {}
    bool ForwardShutdown(int32_t) override { return false; }
    void ShowErrorBox(std::string_view) override {}
    bool SetClipboardText(std::string_view) override { return false; }
    intptr_t Notify(int32_t request, intptr_t, intptr_t, bool& handled) override {
        handled = request == rt::notify::kUnitObject || request == rt::notify::kFindUnitObject;
        return handled ? reinterpret_cast<intptr_t>(unit) : 0;
    }
};

class BareModel final : public QAbstractTableModel {
public:
    void appendRow() {
        int n = static_cast<int>(rows_.size());
        beginInsertRows({}, n, n);
        rows_.emplace_back();
        endInsertRows();
    }
    void setCell(int row, int column, const std::string& utf8) {
        rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] =
            QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        emit dataChanged(index(row, column), index(row, column));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QString::fromUtf8(kColumnTitles[section]);
    }

private:
    std::vector<std::array<QString, 4>> rows_;
};

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Pump(int done) {
    if (done % kPumpEvery == 0)
        QCoreApplication::processEvents();
}

void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::vector<std::byte> ToolListBlock() {
    units::ListViewProperties p;
    p.viewType = static_cast<int32_t>(units::ListViewType::Report);
    p.fullRowSelect = true;
    p.gridLines = true;
    std::vector<units::ListColumn> columns;
    for (int c = 0; c < 4; ++c)
        columns.push_back({false, -1, units::ColumnAlignment::Left, kColumnWidths[c], rt::Gbk(kColumnTitles[c])});
    p.columns = units::WriteColumns(columns);
    return units::WriteListViewBlock(p);
}

struct ListRun {
    double seconds = 0;
    size_t heapBytes = 0; // heap taken by the filled list
};

ListRun FillList(QWidget& window, BenchWindowSystem& system, const std::vector<RowTexts>& texts) {
    std::vector<std::byte> block = ToolListBlock();
    rt::UnitCreateInfo info;
    info.typeData = block;
    info.style = rt::style::kVisible;
    info.parent = &window;
    info.left = 0;
    info.top = 40;
    info.width = 768;
    info.height = 384;
    info.windowId = kWindowId;
    info.unitId = kListId;
    Settle();
    size_t heapBefore = HeapInUse();
    auto create = rt::FindOperation<rt::op::Create>(&units::ListBoxLibrary().dataTypes[3], rt::op::kCreate);
    std::unique_ptr<rt::UnitObject> list(create(info));
    system.unit = list.get();
    Settle();

    const rt::Triplet ref = units::call::ListBoxRef(kWindowId, kListId);
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    for (int r = 0; r < kRows; ++r) {
        units::call::InsertRow(ref);
        Pump(++calls);
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 3; ++c) {
            units::call::SetCellText(ref, r, c + 1, texts[static_cast<size_t>(r)].gbk[static_cast<size_t>(c)].c_str());
            Pump(++calls);
        }
    static_cast<units::ListView&>(*list).model().flushUpdates();
    Settle();
    ListRun run;
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.heapBytes = HeapInUse() - heapBefore;
    system.unit = nullptr;
    return run;
}

ListRun FillBare(QWidget& window, const std::vector<RowTexts>& texts) {
    Settle();
    size_t heapBefore = HeapInUse();
    BareModel model;
    QTableView view(&window);
    view.setModel(&model);
    view.setGeometry(0, 40, 768, 384);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setShowGrid(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < 4; ++c)
        view.setColumnWidth(c, kColumnWidths[c]);
    view.show();
    Settle();

    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    for (int r = 0; r < kRows; ++r) {
        model.appendRow();
        Pump(++calls);
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 3; ++c) {
            model.setCell(r, c + 1, texts[static_cast<size_t>(r)].utf8[static_cast<size_t>(c)]);
            Pump(++calls);
        }
    Settle();
    ListRun run;
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.heapBytes = HeapInUse() - heapBefore;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    BenchWindowSystem system;
    rt::RuntimeApp::Instance().windowSystem = &system;

    std::vector<RowTexts> texts;
    texts.reserve(kRows);
    size_t textBytes = 0;
    for (int r = 0; r < kRows; ++r) {
        texts.push_back(TextsOf(r));
        for (const std::string& t : texts.back().gbk)
            textBytes += t.size();
    }

    QWidget window;
    window.resize(774, 457);
    window.show();

    std::vector<double> listSeconds, bareSeconds;
    ListRun listRun, bareRun;
    for (int round = 0; round < kRounds; ++round) {
        listRun = FillList(window, system, texts);
        bareRun = FillBare(window, texts);
        listSeconds.push_back(listRun.seconds);
        bareSeconds.push_back(bareRun.seconds);
        std::printf("round %d: list %.3f s, bare %.3f s\n", round + 1, listRun.seconds, bareRun.seconds);
    }
    double list = Median(listSeconds);
    double bare = Median(bareSeconds);
    double listPerRow = (static_cast<double>(listRun.heapBytes) - static_cast<double>(textBytes)) / kRows;
    double barePerRow = static_cast<double>(bareRun.heapBytes) / kRows;
    std::printf("list_fill: list %.3f s, bare model %.3f s (medians of %d)\n", list, bare, kRounds);
    std::printf("list_fill: memory %.0f bytes per row beyond %zu bytes of cell texts (target %.0f); "
                "the bare model holds %.0f bytes per row with its texts\n",
                listPerRow, textBytes / kRows, kTargetBytesPerRow, barePerRow);
    std::printf("list_fill: ratio %.2f (target %.1f)\n", list / bare, kTargetRatio);
    rt::RuntimeApp::Instance().windowSystem = nullptr;
    return 0;
}
