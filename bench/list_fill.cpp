// list_fill: filling the tool's list as a batch does.
//
// Case: 100,000 rows appended one at a time with InsertRow, then SetCellText on
// columns 1, 2 and 3 of every row, every call through the library command gate
// into the list view of a window loaded by the window layer from a template
// (the tool's list block: report view, four columns; the window shown).
// Reference: the same fill of a bare QAbstractTableModel over a std::vector of
// rows, one insertion and one dataChanged per call, with a QTableView of the same
// columns attached and shown, and no runtime in between.
// Both sides turn the event loop every kPumpEvery calls, so repaints happen and
// count. Several rounds each, alternating; the medians are compared. The list's
// heap use per row beyond its cell texts is reported too.

#include "BenchBasics.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowUnit.h"
#include "units/ListView.h"
#include "units/ListViewLibrary.h"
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
constexpr uint32_t kWindowId = 0x52010001;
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

// The tool's window with its list, loaded through the window layer: the libraries the
// template needs (the window type and the list view's library) and nothing else.
class ToolWindow {
public:
    ToolWindow() {
        window_ = std::make_unique<rt::QtWindowSystem>();
        rt::TemplateWindow w;
        w.id = kWindowId;
        rt::UnitRecord own;
        own.dataType = rt::kTypeWindow;
        own.width = 774;
        own.height = 457;
        own.mousePointer.assign(4, std::byte{0});
        own.flags = rt::kUnitVisible;
        own.typeData = rt::WriteWindowTypeData(rt::WindowTypeData{});
        w.records.push_back({rt::kWindowRecordId, own});
        rt::UnitRecord list;
        list.dataType = units::kTypeListView;
        list.top = 40;
        list.width = 768;
        list.height = 384;
        list.mousePointer.assign(4, std::byte{0});
        list.flags = rt::kUnitVisible | rt::kUnitTabStop;
        list.typeData = ToolListBlock();
        w.records.push_back({kListId, list});
        rt::WindowTemplate model;
        model.windows.push_back(std::move(w));
        bytes_ = rt::WriteWindowTemplate(model);

        types_[0] = rt::kWindowDescriptor;
        types_[2] = rt::kMenuDescriptor;
        core_ = rt::MakeLibraryRecord(rt::kLibraryInfo[0], types_.data(), nullptr, nullptr);
        libraries_ = {&core_, &units::ListViewLibrary()};
        program_.templateData = bytes_.data();
        program_.templateSize = static_cast<uint32_t>(bytes_.size());
        program_.libraryCount = static_cast<uint32_t>(libraries_.size());
        program_.libraries = libraries_.data();
        rt::InitRuntime(program_);
        rt::LoadStartupWindow(kWindowId);
    }
    ~ToolWindow() {
        rt::RunShutdown(0);
        window_.reset();
    }
    units::ListView& list() { return static_cast<units::ListView&>(*window_->FindUnitObject(kWindowId, kListId)); }

private:
    std::unique_ptr<rt::QtWindowSystem> window_;
    std::vector<std::byte> bytes_;
    std::array<rt::DataTypeDescriptor, 51> types_{};
    rt::LibraryRecord core_;
    std::array<const rt::LibraryRecord*, 2> libraries_{};
    rt::ProgramDescription program_;
};

ListRun FillList(ToolWindow& window, const std::vector<RowTexts>& texts) {
    const rt::Triplet ref = units::call::ListViewRef(kWindowId, kListId);
    units::call::DeleteAllRows(ref);
    Settle();
    size_t heapBefore = HeapInUse();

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
    window.list().model().flushUpdates(); // what the next frame would do
    Settle();
    ListRun run;
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.heapBytes = HeapInUse() - heapBefore;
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

using bench::Median;

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ToolWindow tool;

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
        listRun = FillList(tool, texts);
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
    return 0;
}
