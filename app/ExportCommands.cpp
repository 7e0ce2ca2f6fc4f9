/*
 * Writes the list's rows to the text record file and copies cells of the selected row to the
 * clipboard. The export builds every record from the list's visible cells and writes them, in
 * groups, to a temporary file. That file replaces the old record file only after every write has
 * succeeded. Failures come back as GBK text that the caption handler shows after its failure
 * prefix. The copy handlers share Copy, and the menu handler prepares the triage menu before
 * popping it up.
 */
#include "ExportCommands.h"

#include "MainWindowIds.h"
#include "RecordFolder.h"
#include "ToolTexts.h"
#include "Triage.h"
#include "WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/UserFolders.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"
#include "units/PopupMenu.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace app {
namespace {

using ids::Column;

// Why a file could not be written, in words the user reads (GBK).
std::string FailureReason(int error) {
    // Known errno values map to fixed wording. Any other code falls back to the C library's
    // message, which is converted to GBK so it matches the caption's encoding.
    switch (error) {
    case EACCES:
    case EPERM:
        return rt::Gbk("没有写入权限");
    case EROFS:
        return rt::Gbk("文件系统只读");
    case ENOSPC:
    case EDQUOT:
        return rt::Gbk("磁盘空间不足");
    case ENOENT:
        return rt::Gbk("目录不存在");
    default:
        return rt::Utf8ToGbk(std::strerror(error));
    }
}

int32_t SelectedRow() {
    return static_cast<int32_t>(
        rt::GetUnitProperty(ids::kWindow, ids::kList, ids::kPropertyCurrentSelection, -1));
}

std::string Cell(int32_t row, int32_t column) {
    return units::call::GetCellText(ids::ListRef(), row, column).str();
}

// Copies the given columns of the selected row, joined by two spaces, and reports it.
std::optional<int64_t> Copy(std::initializer_list<int32_t> columns, ToolText caption) {
    // Reads the list's current selection property and uses it as the row for every column copied.
    int32_t row = SelectedRow();
    std::string text;
    bool first = true;
    for (int32_t column : columns) {
        // Puts the separator only between columns. For example, Number and Trace give "number" +
        // separator + "trace", with nothing before or after.
        if (!first)
            text += ToolTextGbk(ToolText::Separator);
        text += Cell(row, column);
        first = false;
    }
    // The clipboard is set before the caption reports the copy.
    rt::call::SetClipboardText(text);
    SetCaption(ToolTextGbk(caption));
    return std::nullopt;
}

} // namespace

// Passes the run directory and the record file name (both converted to UTF-8) together with the
// documents-folder lookup. The result's inDocuments field later chooses which success caption is
// shown.
RecordLocation RecordFileLocation() {
    return ChooseRecordLocation(rt::GbkToUtf8(rt::call::GetRunDirectory().str()),
                                rt::GbkToUtf8(ToolTextGbk(ToolText::RecordFileName)), rt::UserDocumentsFolder);
}

std::string RecordFilePath() { return RecordFileLocation().pathUtf8; }

std::string ExportTextRecords(const std::string& pathUtf8) {
    // The records go to a temporary file beside the old one, which is replaced only when
    // every line is written: a failed export leaves the older file whole.
    const std::string temporary = pathUtf8 + ".tmp";
    const std::string temporaryGbk = rt::Utf8ToGbk(temporary);
    // errno is cleared first so that a stale code is not reported. An open that fails without
    // setting errno is reported as a permission problem.
    errno = 0;
    int32_t file = rt::call::FileOpen(temporaryGbk, 4, 1);
    if (file == 0)
        return FailureReason(errno ? errno : EACCES);

    const auto list = ids::ListRef();
    const int32_t rows = units::call::GetRowCount(list);
    // Each record is one line value; a write takes many at once, so that a long list costs
    // few system calls. The file holds the same bytes as with one write per record.
    constexpr int32_t kRecordsPerWrite = 256;
    // The records are kept in their own vector because each Triplet holds only the record's c_str
    // pointer. The strings have to stay alive until FileWriteLines returns.
    std::vector<std::string> records;
    std::vector<rt::Triplet> values;
    bool written = true;
    // The loop stops at the first failed write. For example, 600 rows are written as 256, then
    // 256, then 88 records.
    for (int32_t first = 0; first < rows && written; first += kRecordsPerWrite) {
        records.clear();
        for (int32_t r = first; r < rows && r < first + kRecordsPerWrite; ++r)
            records.push_back(ToolTextGbk(ToolText::RecordNumberLabel) + Cell(r, Column::Number) +
                              ToolTextGbk(ToolText::RecordTraceLabel) + Cell(r, Column::Trace) +
                              ToolTextGbk(ToolText::RecordCompanyLabel) + Cell(r, Column::Company) +
                              ToolTextGbk(ToolText::LineBreak));
        values.clear();
        for (const std::string& record : records)
            values.push_back(rt::Triplet::Text(record.c_str()));
        errno = 0;
        written = rt::call::FileWriteLines(file, values);
    }
    // The error is taken before FileClose so that closing the file cannot change it. A failure
    // that left errno at zero is reported as an I/O error.
    int error = errno ? errno : EIO;
    rt::call::FileClose(file);
    std::error_code ec;
    // After a failed write the partial temporary file is removed, and the existing record file is
    // left untouched.
    if (!written) {
        std::filesystem::remove(temporary, ec);
        return FailureReason(error);
    }
    // The rename is the only step that replaces the old record file. An empty return string means
    // success.
    std::filesystem::rename(temporary, pathUtf8, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return FailureReason(ec.value());
    }
    return {};
}

std::optional<int64_t> OnExportText(std::span<const uint64_t>) {
    // Does nothing while another export runs or when the list is empty, which is detected by the
    // first row having no sequence cell.
    if (ExportInProgress() || Cell(0, Column::Sequence).empty())
        return std::nullopt;
    const RecordLocation location = RecordFileLocation();
    std::string failure = ExportTextRecords(location.pathUtf8);
    const ToolText exported = location.inDocuments ? ToolText::CaptionTextExportedToDocuments
                                                   : ToolText::CaptionTextExported;
    SetCaption(failure.empty() ? std::string(ToolTextGbk(exported)) : ToolTextGbk(ToolText::CaptionTextExportFailed) + failure);
    return std::nullopt;
}

std::optional<int64_t> OnShowMenu(std::span<const uint64_t>) {
    // The triage menu is prepared before the core popup command receives the window and the parcel
    // menu as its two unit arguments.
    PrepareTriageMenu();
    rt::Triplet args[] = {rt::Triplet::Unit(ids::kWindow, ids::kWindowRecord, rt::kTypeWindow),
                          rt::Triplet::Unit(ids::kWindow, ids::kMenuParcel, rt::kTypeMenu)};
    rt::CallCoreCommand(units::PopupMenu, 2, args);
    return std::nullopt;
}

std::optional<int64_t> OnCopyNumber(std::span<const uint64_t>) {
    return Copy({Column::Number}, ToolText::CaptionCopiedNumber);
}
std::optional<int64_t> OnCopyTrace(std::span<const uint64_t>) {
    return Copy({Column::Trace}, ToolText::CaptionCopiedTrace);
}
std::optional<int64_t> OnCopyCompany(std::span<const uint64_t>) {
    return Copy({Column::Company}, ToolText::CaptionCopiedCompany);
}
std::optional<int64_t> OnCopyNumberAndTrace(std::span<const uint64_t>) {
    return Copy({Column::Number, Column::Trace}, ToolText::CaptionCopiedNumberTrace);
}
std::optional<int64_t> OnCopyAll(std::span<const uint64_t>) {
    return Copy({Column::Number, Column::Trace, Column::Company}, ToolText::CaptionCopiedAll);
}

} // namespace app
