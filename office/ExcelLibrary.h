#pragma once

// The spreadsheet support library "EXCEL2000支持库" (library index 4, number 5):
// its record with the program unit (type 1, ExcelApp.h) and the workbook unit
// (type 2, ExcelWorkbooks.h) in its three data type slots, its seven commands,
// the workbook unit's property numbers, and the tool's typed wrappers for them.
// Free of Qt: the program reaches the library through this header alone.
//
// Each command's first argument is the unit it acts on; a reference to a unit
// that is not loaded is a runtime error, as for every unit command.

#include "runtime/Gates.h"
#include "runtime/LibraryRecord.h"
#include "runtime/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace office {

// The data type ids of the program unit and the workbook unit.
constexpr uint32_t kTypeExcelApp = rt::LibraryTypeId(5, 1);
constexpr uint32_t kTypeExcelWorkbooks = rt::LibraryTypeId(5, 2);

// Command numbers: positions in the library's command table.
enum class ExcelCommand : int32_t {
    CreateApplication = 0,
    QuitApplication,
    NewWorkbook,
    SaveSheetAs,
    ReleaseWorkbook,
    CloseWorkbooks,
    AutoFitColumns,
    // Beyond the library's declared commands: a new sheet after the last, made current.
    AddSheet,
};
constexpr int32_t kExcelCommandCount = 8;

// The workbook unit's own properties, numbered after the eight that every unit has.
enum class ExcelWorkbooksProperty : int32_t {
    CellValue = 8,
    NumberFormat,
    SheetName,
    SheetIndex,
    SheetCount,
    BackgroundPicture,
    StandardWidth,
    StandardHeight,
    RangeStart,
    RangeEnd,
    AddIndent,
    IndentLevel,
    HorizontalAlignment,
    VerticalAlignment,
    ShrinkToFit,
    WrapText,
    ReadingOrder,
    ColumnWidth,
    RowHeight,
    Reserved27,
    FontBold,
    FontColor,
    FontItalic,
    FontName,
    FontShadow,
    FontSize,
    FontStrikethrough,
    FontSubscript,
    FontSuperscript,
    FontUnderline,
};
constexpr int32_t kExcelWorkbooksPropertyCount = 38;

const rt::LibraryRecord& ExcelLibrary();
intptr_t ExcelLibraryNotify(int32_t code, intptr_t param1, intptr_t param2);

namespace call {

inline rt::Triplet ExcelAppRef(uint32_t windowId, uint32_t unitId) {
    return rt::Triplet::Unit(windowId, unitId, kTypeExcelApp);
}
inline rt::Triplet ExcelWorkbooksRef(uint32_t windowId, uint32_t unitId) {
    return rt::Triplet::Unit(windowId, unitId, kTypeExcelWorkbooks);
}

inline rt::Triplet Call(ExcelCommand command, int32_t count, const rt::Triplet* args) {
    rt::CommandEntry entry = ExcelLibrary().commands[static_cast<int32_t>(command)];
    return rt::CallLibraryCommand(rt::kExcelLibraryIndex, entry, count, args);
}

// Starts a new application in the program unit, releasing (not quitting) the one it held.
inline bool CreateApplication(const rt::Triplet& app) {
    return Call(ExcelCommand::CreateApplication, 1, &app).asBool();
}
// Asks the program unit's application to quit; the unit keeps holding it.
inline void QuitApplication(const rt::Triplet& app) { Call(ExcelCommand::QuitApplication, 1, &app); }
// Opens a new workbook for the workbook unit in the program unit's application;
// false when that unit holds no application.
inline bool NewWorkbook(const rt::Triplet& workbooks, const rt::Triplet& app) {
    rt::Triplet args[] = {workbooks, app};
    return Call(ExcelCommand::NewWorkbook, 2, args).asBool();
}
// Saves the current worksheet's workbook under a file name (GBK); see LastSaveError for the outcome.
inline void SaveSheetAs(const rt::Triplet& workbooks, const char* fileNameGbk) {
    rt::Triplet args[] = {workbooks, rt::Triplet::Text(fileNameGbk)};
    Call(ExcelCommand::SaveSheetAs, 2, args);
}
inline void ReleaseWorkbook(const rt::Triplet& workbooks) { Call(ExcelCommand::ReleaseWorkbook, 1, &workbooks); }
inline void CloseWorkbooks(const rt::Triplet& workbooks) { Call(ExcelCommand::CloseWorkbooks, 1, &workbooks); }
inline void AutoFitColumns(const rt::Triplet& workbooks) { Call(ExcelCommand::AutoFitColumns, 1, &workbooks); }
// Adds a sheet after the last one of the open workbook and makes it the current worksheet;
// false when no workbook is open or the workbook takes no more sheets.
inline bool AddSheet(const rt::Triplet& workbooks) { return Call(ExcelCommand::AddSheet, 1, &workbooks).asBool(); }

} // namespace call

// What LastSaveError answers before any save of the open workbook.
inline constexpr std::string_view kNotSavedYet = "the workbook has not been saved";

// The last save's error text (GBK) of a workbook unit, empty when that save
// wrote its file; before any save of the open workbook, kNotSavedYet. The
// reference must name a loaded workbook unit (as for its commands).
std::string LastSaveError(const rt::Triplet& workbooksUnit);

} // namespace office
