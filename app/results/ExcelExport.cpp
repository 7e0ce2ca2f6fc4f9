// The spreadsheet export: the save dialog, then the rows written cell by cell through
// the spreadsheet application and workbook units, as text cells under the list's column
// titles, and after the list's columns two more: 状态, with each row's status, and 停滞天数,
// the whole days since its latest trace entry (empty without a trace).

#include "ExportCommands.h"
#include "TraceView.h"
#include "app/declared/ToolTexts.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/view/FileDialog.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/view/WindowCaption.h"

#include "office/ExcelLibrary.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Settings.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace app {
namespace {

// The settings key of the folder the last spreadsheet was saved in (UTF-8 path).
constexpr std::string_view kExportFolderKey = "export/folder";

using Property = office::ExcelWorkbooksProperty;

// The spreadsheet export in progress, and whether numbers were refused meanwhile.
struct ExportState {
    bool exporting = false;
    bool refusedNumbers = false;
};
ExportState g_export;

class ExportScope {
public:
    ExportScope() { g_export = {true, false}; }
    ~ExportScope() { g_export = {}; }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;
};

uint64_t TextValue(const char* textGbk) { return reinterpret_cast<uintptr_t>(textGbk); }

void SetText(uint32_t unit, int32_t property, const char* textGbk) {
    rt::SetUnitProperty(ids::kWindow, unit, property, -1, TextValue(textGbk));
}

void SetWorkbookText(Property property, const std::string& textGbk) {
    SetText(ids::kExcelWorkbooks, static_cast<int32_t>(property), textGbk.c_str());
}

// Handles pending window messages; false when the window went away meanwhile.
bool ProcessEventsAndCheck() {
    rt::ProcessEvents();
    return rt::IsWindowLoaded(ids::kWindow);
}

rt::Status WindowClosed() { return rt::Status::Error("窗口已关闭"); }

// Both spreadsheet formats hold at most this many characters in a cell.
constexpr size_t kMaxCellCharacters = 32'767;

// The first kMaxCellCharacters characters of a GBK text. Every GBK character is one
// character of a cell (none lies outside the 16-bit range).
std::string CellSized(const std::string& textGbk) {
    size_t characters = 0, i = 0;
    while (i < textGbk.size() && characters < kMaxCellCharacters) {
        auto c = static_cast<unsigned char>(textGbk[i]);
        i += c >= 0x81 && c <= 0xFE && i + 1 < textGbk.size() ? 2 : 1;
        ++characters;
    }
    return textGbk.substr(0, i);
}

// Writes one text cell with the text format and fits its column. A text past the cell
// limit is cut to it, rather than leaving the cell empty.
void WriteCell(const std::string& address, const std::string& textGbk, const rt::Triplet& workbooks) {
    SetWorkbookText(Property::RangeStart, address);
    SetWorkbookText(Property::RangeEnd, address);
    SetWorkbookText(Property::NumberFormat, ToolTextGbk(ToolText::TextFormat));
    SetWorkbookText(Property::CellValue, CellSized(textGbk));
    office::call::AutoFitColumns(workbooks);
}

// The second sheet, 轨迹明细, when any trace of the list's numbers is known: a title row,
// then a row per trace entry of each number (each number and entry once), newest first.
// False when the window went away meanwhile.
bool WriteTraceSheet(const RowTable& table, const rt::Triplet& workbooks) {
    std::set<std::string> numbersDone;
    std::vector<std::pair<std::string, TraceEntry>> lines;
    for (int32_t row = 0; row < table.size(); ++row) {
        if (!numbersDone.emplace(table.number(row)).second)
            continue;
        for (TraceEntry& entry : KnownTrace(table, row))
            lines.emplace_back(std::string(table.number(row)), std::move(entry));
    }
    if (lines.empty() || !office::call::AddSheet(workbooks))
        return true;
    SetWorkbookText(Property::SheetName, rt::Gbk("轨迹明细"));
    const char* titles[] = {"单号", "时间", "描述"};
    for (int32_t column = 0; column < 3; ++column)
        WriteCell(std::string(1, static_cast<char>('a' + column)) + "1", rt::Utf8ToGbk(titles[column]), workbooks);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!ProcessEventsAndCheck())
            return false;
        const std::string at = std::to_string(i + 2);
        WriteCell("a" + at, lines[i].first, workbooks);
        WriteCell("b" + at, lines[i].second.time, workbooks);
        WriteCell("c" + at, lines[i].second.description, workbooks);
    }
    return true;
}

// The export into an already chosen file (GBK name): a new workbook, the list's titles
// and cells written while the window stays, the save, and the release of workbook and
// application. Answers why it was not saved.
rt::Status WriteWorkbook(const std::string& fileNameGbk) {
    if (NamesOneOf(rt::PathToSystem(fileNameGbk), LoadedFiles()))
        return rt::Status::Error(kLoadedFileRefusal);
    // A sheet takes no row past its last: the export is refused whole rather than cut short.
    if (rt::Status fits = CheckSheetLimit(rt::PathToSystem(fileNameGbk), Rows().size()); !fits)
        return fits;
    const auto app = office::call::ExcelAppRef(ids::kWindow, ids::kExcelApp);
    const auto workbooks = office::call::ExcelWorkbooksRef(ids::kWindow, ids::kExcelWorkbooks);
    const auto list = ids::ListRef();

    office::call::CreateApplication(app);
    office::call::NewWorkbook(workbooks, app);
    rt::SetUnitProperty(ids::kWindow, ids::kExcelWorkbooks, static_cast<int32_t>(Property::SheetIndex), -1, 1);
    rt::ActivateUnitWindow(workbooks);

    const RowTable& table = Rows();
    const int32_t rows = table.size();
    for (int32_t i = 1; i <= rows; ++i) {
        if (!ProcessEventsAndCheck())
            return WindowClosed();
        office::call::AutoFitColumns(workbooks);
        const int32_t columns = units::call::GetColumnCount(list);
        for (int32_t j = 1; j <= columns && j <= 26; ++j) {
            if (!ProcessEventsAndCheck())
                return WindowClosed();
            const std::string letter(1, static_cast<char>(96 + j));
            WriteCell(letter + "1", units::call::GetColumnTitle(list, j - 1).str(), workbooks);
            WriteCell(letter + std::to_string(i + 1), RowCell(table, i - 1, j - 1), workbooks);
        }
        const int32_t statusColumn = std::min(columns, 26) + 1;
        if (statusColumn <= 26) {
            if (!ProcessEventsAndCheck())
                return WindowClosed();
            const std::string letter(1, static_cast<char>(96 + statusColumn));
            WriteCell(letter + "1", rt::Gbk("状态"), workbooks);
            WriteCell(letter + std::to_string(i + 1), rt::Utf8ToGbk(StatusName(table.status(i - 1))), workbooks);
        }
        if (statusColumn + 1 <= 26) {
            const std::string letter(1, static_cast<char>(96 + statusColumn + 1));
            WriteCell(letter + "1", rt::Gbk("停滞天数"), workbooks);
            WriteCell(letter + std::to_string(i + 1), DaysSinceLatestCell(table, i - 1), workbooks);
        }
    }

    if (!WriteTraceSheet(table, workbooks))
        return WindowClosed();
    office::call::SaveSheetAs(workbooks, fileNameGbk.c_str());
    // The spreadsheet library keeps its last save error as GBK text.
    std::string failure = office::LastSaveError(workbooks);
    office::call::ReleaseWorkbook(workbooks);
    office::call::CloseWorkbooks(workbooks);
    office::call::QuitApplication(app);
    return failure.empty() ? rt::Status::Ok() : rt::Status::Error(rt::GbkToUtf8(failure));
}

// The proposed name: "快递查询记录-YYYYMMDD-HHMM.xls" for the current minute (GBK).
std::string ProposedFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
    return ToolTextGbk(ToolText::ExportFileNamePrefix) + std::string(stamp) + ToolTextGbk(ToolText::ExcelExtension);
}

// The folder the last spreadsheet went to while it still exists, else the program's (GBK).
std::string StartFolder() {
    std::error_code ec;
    if (auto folder = rt::ReadSetting(kExportFolderKey); folder && std::filesystem::is_directory(*folder, ec))
        return rt::PathFromSystem(*folder);
    return rt::call::GetRunDirectory().str();
}

void RememberFolder(const std::string& fileNameGbk) {
    const std::string folder = std::filesystem::path(rt::PathToSystem(fileNameGbk)).parent_path().string();
    if (!folder.empty())
        rt::WriteSetting(kExportFolderKey, folder);
}

} // namespace

bool ExportInProgress() { return g_export.exporting; }

void RefuseNumbersDuringExport() {
    g_export.refusedNumbers = true;
    SetCaption(rt::Gbk("正在导出表格，这次的单号没有载入：请在导出完成后再拖入、粘贴或打开"));
}

rt::Status CheckSheetLimit(const std::string& fileNameUtf8, int64_t rows) {
    std::string extension = std::filesystem::path(fileNameUtf8).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool xls = extension == ".xls";
    const int64_t sheetRows = xls ? 65'536 : 1'048'576;
    if (rows + 1 <= sheetRows)
        return rt::Status::Ok();
    return rt::Status::Error("共 " + std::to_string(rows) + " 行，加上标题行超过 " + (xls ? ".xls" : ".xlsx") +
                             " 工作表的上限（" + std::to_string(sheetRows) + " 行），未导出");
}

rt::Status ExportSpreadsheet(const std::string& pathUtf8) {
    if (g_export.exporting)
        return rt::Status::Error("另一个导出正在进行");
    ExportScope scope;
    return WriteWorkbook(rt::PathFromSystem(pathUtf8));
}

std::optional<int64_t> OnExportExcel(std::span<const uint64_t>) {
    if (g_export.exporting)
        return std::nullopt;
    ExportScope scope;

    FileDialogAsk ask;
    ask.save = true;
    ask.filterGbk = ToolTextGbk(ToolText::ExcelFilter);
    ask.defaultExtensionGbk = ToolTextGbk(ToolText::ExcelExtension);
    ask.fileNameGbk = ProposedFileName();
    ask.initialFolderGbk = StartFolder();
    std::optional<std::string> fileName = AskForFile(ask);
    if (!fileName)
        return std::nullopt;
    RememberFolder(*fileName);

    const std::string note = HardLinkNote(rt::PathToSystem(*fileName));
    const rt::Status saved = WriteWorkbook(*fileName);
    if (!rt::IsWindowLoaded(ids::kWindow))
        return std::nullopt;
    std::string caption =
        saved ? ToolTextGbk(ToolText::CaptionExcelExported) + (note.empty() ? "" : rt::Utf8ToGbk("（" + note + "）"))
              : ToolTextGbk(ToolText::CaptionExcelExportFailed) + rt::Utf8ToGbk(saved.message());
    // The export's own caption would hide that numbers were refused while it ran.
    if (g_export.refusedNumbers)
        caption += rt::Gbk("  导出期间拖入或粘贴的单号没有载入，请重新操作");
    SetCaption(caption);
    return std::nullopt;
}

} // namespace app
