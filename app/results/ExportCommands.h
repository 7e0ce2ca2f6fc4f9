#pragma once

// results/ — what leaves the tool: the record file, the spreadsheet, copy and the full trace.
//
// The commands through which results leave the tool: the text record export, the
// spreadsheet export and the five copy commands of the popup menu.
// All run on the window's thread and report in the window caption.

#include "RecordFolder.h"

#include "runtime/files/Status.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app {

std::optional<int64_t> OnExportText(std::span<const uint64_t> args);
std::optional<int64_t> OnExportExcel(std::span<const uint64_t> args);
std::optional<int64_t> OnCopyNumber(std::span<const uint64_t> args);
std::optional<int64_t> OnCopyTrace(std::span<const uint64_t> args);
std::optional<int64_t> OnCopyCompany(std::span<const uint64_t> args);
std::optional<int64_t> OnCopyNumberAndTrace(std::span<const uint64_t> args);
std::optional<int64_t> OnCopyAll(std::span<const uint64_t> args);
// The caption for a copy command with no row to copy (GBK).
std::string NothingToCopyCaption();
// The selected row as spreadsheets copy it: sequence, number, trace, company and status,
// separated by tabs, with a line end (GBK).
std::string SelectedRowLine();

// The list's selected row (0-based), or -1.
int32_t SelectedRow();

// Why an export does not replace a file that numbers were loaded from (UTF-8).
inline constexpr const char kLoadedFileRefusal[] = "这是载入单号的文件，不会用导出覆盖它";

// An export replaces its file by a new one: other hard links to the old file keep the old
// content. Said after the export, when the file at the path (UTF-8) has such links (UTF-8;
// empty when it has none).
std::string HardLinkNote(const std::string& pathUtf8);

// Writes the record file to a path (UTF-8); the reason when it could not.
rt::Status ExportTextRecords(const std::string& pathUtf8);
// Where the record file "快递查询记录.txt" goes: the program directory, or the user's
// documents folder when the program directory takes no new files.
RecordLocation RecordFileLocation();
// Its path (UTF-8).
std::string RecordFilePath();
// Writes the spreadsheet to a path (UTF-8) through the spreadsheet units; the reason when
// it could not.
rt::Status ExportSpreadsheet(const std::string& pathUtf8);

// Ok when a list of `rows` rows, below a title row, fits one sheet of the format the file
// name chooses (.xls: 65,536 rows, else .xlsx: 1,048,576); else why it does not.
rt::Status CheckSheetLimit(const std::string& fileNameUtf8, int64_t rows);

// True while the spreadsheet export runs: it lets other handlers run between cells, and
// a second export, a start or a drop must wait for it.
bool ExportInProgress();
// Says that numbers dropped, pasted or opened during the export were not loaded, now in
// the caption and again in the export's closing caption.
void RefuseNumbersDuringExport();

} // namespace app
