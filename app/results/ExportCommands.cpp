#include "ExportCommands.h"

#include "RecordFolder.h"
#include "app/declared/ToolTexts.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowStatus.h"
#include "app/rows/RowTable.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/view/WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/UserFolders.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/files/AtomicFile.h"
#include "runtime/window/WindowGates.h"
#include "units/CoreLibrary.h"
#include "units/ListViewLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace app {
namespace {

using ids::Column;

// Why a file could not be written, in words the user reads.
std::string FailureReason(int error, const std::string& message) {
    switch (error) {
    case 0:
        return message;
    case rt::kNotRegularFile:
        return "目标不是普通文件，不会替换它";
    case EACCES:
    case EPERM:
        return "没有写入权限";
    case EROFS:
        return "文件系统只读";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
    case ENOENT:
        return "目录不存在";
    default:
        return std::strerror(error);
    }
}

rt::Status WriteFailure(int error, const std::string& message) {
    return rt::Status::Error(FailureReason(error, message));
}

std::string Cell(int32_t row, int32_t column) { return RowCell(Rows(), row, column); }

// Copies the given columns of the selected row, joined by two spaces, and reports it.
// Without a selected row there is nothing to copy: the clipboard keeps what it holds.
std::optional<int64_t> Copy(std::initializer_list<int32_t> columns, ToolText caption) {
    int32_t row = SelectedRow();
    if (row < 0 || row >= Rows().size()) {
        SetCaption(NothingToCopyCaption());
        return std::nullopt;
    }
    std::string text;
    bool first = true;
    for (int32_t column : columns) {
        if (!first)
            text += ToolTextGbk(ToolText::Separator);
        text += Cell(row, column);
        first = false;
    }
    rt::call::SetClipboardText(text);
    SetCaption(ToolTextGbk(caption));
    return std::nullopt;
}

} // namespace

std::string NothingToCopyCaption() { return rt::Gbk("没有选中的行，没有复制，剪贴板保持原样"); }

int32_t SelectedRow() {
    return static_cast<int32_t>(rt::GetUnitProperty(ids::kWindow, ids::kList, ids::kPropertyCurrentSelection, -1));
}

RecordLocation RecordFileLocation() {
    return ChooseRecordLocation(rt::PathToSystem(rt::call::GetRunDirectory().str()),
                                rt::GbkToUtf8(ToolTextGbk(ToolText::RecordFileName)), rt::UserDocumentsFolder);
}

std::string RecordFilePath() { return RecordFileLocation().pathUtf8; }

std::string HardLinkNote(const std::string& pathUtf8) {
    struct stat info {};
    if (::stat(pathUtf8.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink < 2)
        return {};
    return "原文件另有 " + std::to_string(info.st_nlink - 1) + " 个硬链接，它们仍是旧内容";
}

rt::Status ExportTextRecords(const std::string& pathUtf8) {
    if (NamesOneOf(pathUtf8, LoadedFiles()))
        return rt::Status::Error(kLoadedFileRefusal);
    // The records go to a temporary file of a fresh name beside the old one, which is
    // replaced only when every line is written and flushed: a failed export leaves the
    // older file whole, and of two exports at once the last wins whole.
    int createError = 0;
    auto created = rt::AtomicFile::Create(pathUtf8, &createError);
    if (!created)
        return WriteFailure(createError, created.message());
    rt::AtomicFile file = std::move(*created);

    const int32_t rows = Rows().size();
    // Each record is one line; many are written at once, so that a long list costs few
    // system calls.
    constexpr int32_t kRecordsPerWrite = 256;
    std::string block;
    for (int32_t first = 0; first < rows; first += kRecordsPerWrite) {
        block.clear();
        for (int32_t r = first; r < rows && r < first + kRecordsPerWrite; ++r)
            block.append(ToolTextGbk(ToolText::RecordNumberLabel))
                .append(Cell(r, Column::Number))
                .append(ToolTextGbk(ToolText::RecordTraceLabel))
                .append(Cell(r, Column::Trace))
                .append(ToolTextGbk(ToolText::RecordCompanyLabel))
                .append(Cell(r, Column::Company))
                .append(ToolTextGbk(ToolText::LineBreak))
                .append("\r\n");
        if (auto written = file.write(block.data(), block.size()); !written)
            return WriteFailure(file.systemError(), written.message());
    }
    if (auto committed = file.commit(); !committed)
        return WriteFailure(file.systemError(), committed.message());
    return rt::Status::Ok();
}

std::optional<int64_t> OnExportText(std::span<const uint64_t>) {
    if (ExportInProgress() || Rows().empty())
        return std::nullopt;
    const RecordLocation location = RecordFileLocation();
    const std::string note = HardLinkNote(location.pathUtf8);
    const rt::Status written = ExportTextRecords(location.pathUtf8);
    const ToolText exported =
        location.inDocuments ? ToolText::CaptionTextExportedToDocuments : ToolText::CaptionTextExported;
    SetCaption(written ? ToolTextGbk(exported) + (note.empty() ? "" : rt::Utf8ToGbk("（" + note + "）"))
                       : ToolTextGbk(ToolText::CaptionTextExportFailed) + rt::Utf8ToGbk(written.message()));
    return std::nullopt;
}

std::string SelectedRowLine() {
    const int32_t row = SelectedRow();
    if (row < 0 || row >= Rows().size())
        return {};
    // A tab or line break inside a cell would split it: it becomes a space.
    auto field = [](std::string text) {
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        return text;
    };
    std::string line;
    for (int32_t column : {Column::Sequence, Column::Number, Column::Trace, Column::Company})
        line += field(Cell(row, column)) + '\t';
    return line + rt::Utf8ToGbk(StatusName(Rows().status(row))) + '\n';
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
