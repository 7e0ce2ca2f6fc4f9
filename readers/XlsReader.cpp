/*
 * Reads the first worksheet of an .xls file through libfreexl into a CellTable, asking for each
 * cell within the dimensions the library reports. Workbook closes the handle, if one was opened,
 * on every return; CellText turns each typed value into text, and the first table limit passed
 * ends the read with its reason.
 */
#include "readers/XlsReader.h"

#include <freexl.h>

#include <cstring>
#include <memory>

namespace readers {
namespace {

struct Workbook {
    const void* handle = nullptr;
    Workbook() = default;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() {
        if (handle)
            freexl_close(handle);
    }
};

std::string CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integers keep every digit through std::to_string, with no decimal point.
        return std::to_string(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberCellText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Only as much as tells a kept text from one too long to keep.
        return cell.value.text_value
                   ? std::string(cell.value.text_value, ::strnlen(cell.value.text_value, kMaxKeptCellBytes + 1))
                   : std::string();
    default:
        // Empty and unknown cell types give an empty text, which put leaves out.
        return {};
    }
}

} // namespace

TableResult ReadXlsFile(const std::string& path) {
    Workbook workbook;
    if (freexl_open(path.c_str(), &workbook.handle) != FREEXL_OK)
        return rt::Status::Error("不是有效的表格文件");
    unsigned int sheets = 0;
    if (freexl_get_info(workbook.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(workbook.handle, 0) != FREEXL_OK)
        return rt::Status::Error("表格文件里没有工作表");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(workbook.handle, &rows, &columns) != FREEXL_OK)
        return rt::Status::Error("表格文件已损坏");
    CellTable table;
    // Rows past kMaxRows are never asked for; columns past kMaxColumns are read, but put leaves
    // them out.
    for (unsigned int r = 0; r < rows && r < kMaxRows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell the library cannot read is skipped rather than failing the file.
            if (freexl_get_cell_value(workbook.handle, r, c, &cell) == FREEXL_OK &&
                !PutCell(table, r, c, CellText(cell)))
                return rt::Status::Error("表格太大：" + table.problem());
        }
    return table;
}

} // namespace readers
