/*
 * Writes one worksheet's BIFF substream in a fixed order. It starts with calculation and print
 * records, then COLINFO runs and DIMENSIONS, then the rows in blocks of 32, then WINDOW2 and, for
 * a zoom other than 100, SCL. Cell text goes out as a position in the shared string table through
 * stringIndex, and each cell style as an XF number through XlsStyles::xfFor. Column widths are
 * converted by StoredColumnWidth.
 */
#include "XlsSheet.h"

#include "office/engine/BiffRecords.h"
#include "office/engine/Worksheet.h"
#include "office/engine/XlsWriter.h"

#include <algorithm>

namespace office::engine {
namespace {

using namespace biff;

constexpr uint16_t kDefaultCellXf = 15;
constexpr uint32_t kRowsPerBlock = 32;

// Emits one COLINFO per run of adjacent columns with equal width. DEFCOLWIDTH is always written as
// 8, so a changed standard width reaches the file only through these records, and then all 256
// columns are covered.
void WriteColumns(BiffStream& out, const Worksheet& sheet) {
    const auto& columns = sheet.columns();
    auto hasOwnWidth = [&](uint32_t col) { return col < columns.size() && columns[col].width >= 0; };
    bool standardChanged = sheet.standardWidth() != kDefaultColumnWidth;
    for (uint32_t col = 0; col < kXlsMaxColumns; ++col) {
        if (!hasOwnWidth(col) && !standardChanged)
            continue;
        double width = sheet.columnWidth(col);
        uint32_t last = col;
        // A run grows while the next column also qualifies and has the same width. For example,
        // columns 2 to 4 at width 12 followed by a standard column 5 give one record for 2 to 4.
        while (last + 1 < kXlsMaxColumns && (standardChanged || hasOwnWidth(last + 1)) &&
               sheet.columnWidth(last + 1) == width)
            ++last;
        // Width 0 means hidden: the record stores the default width with bit 0x0001 set.
        bool hidden = width == 0;
        out.begin(kColInfo);
        out.u16(static_cast<uint16_t>(col));
        out.u16(static_cast<uint16_t>(last));
        out.u16(StoredColumnWidth(hidden ? kDefaultColumnWidth : width));
        out.u16(kDefaultCellXf);
        out.u16(hidden ? 0x0001 : 0x0000);
        out.u16(0);
        out.end();
        // The loop's increment then moves past the run.
        col = last;
    }
}

struct Extent {
    bool any = false;
    uint32_t firstRow = 0, lastRow = 0;
    uint32_t firstCol = 0, lastCol = 0;
};

// firstRow is the row of the first written cell visited and lastRow that of the last, while the
// columns are the minimum and maximum over all written cells.
Extent ExtentOf(const Worksheet& sheet) {
    Extent e;
    sheet.cells().forEachRow([&](uint32_t row, const Row& r) {
        for (const Cell& cell : r.cells) {
            if (!IsWritten(cell))
                continue;
            if (!e.any)
                e = {true, row, row, cell.col, cell.col};
            e.lastRow = row;
            e.firstCol = std::min<uint32_t>(e.firstCol, cell.col);
            e.lastCol = std::max<uint32_t>(e.lastCol, cell.col);
        }
    });
    return e;
}

// firstCol is the first written cell's column and endCol is one past the last, so a row that only
// has a height gets 0 and 0. A positive height is the row's own, 0 is hidden, and a negative
// height means standard.
void WriteRow(BiffStream& out, uint32_t index, const Row& row, uint16_t standardTwips) {
    uint16_t firstCol = 0, endCol = 0;
    bool any = false;
    for (const Cell& cell : row.cells) {
        if (!IsWritten(cell))
            continue;
        if (!any)
            firstCol = cell.col;
        endCol = static_cast<uint16_t>(cell.col + 1);
        any = true;
    }
    bool custom = row.height > 0;
    bool hidden = row.height == 0;
    out.begin(kRow);
    out.u16(static_cast<uint16_t>(index));
    out.u16(firstCol);
    out.u16(endCol);
    // A hidden row keeps the standard height here, since its flags carry the hiding.
    out.u16(custom ? Twips(row.height) : standardTwips);
    out.u16(0);
    out.u16(0);
    // Reserved bit 8 is always set; 0x40 marks a height of its own, 0x20 a hidden row.
    out.u16(static_cast<uint16_t>(0x0100 | (custom || hidden ? 0x40 : 0) | (hidden ? 0x20 : 0)));
    out.u16(kDefaultCellXf);
    out.end();
}

void WriteCells(BiffStream& out, uint32_t index, const Row& row, const XlsStyles& styles,
                const std::vector<uint32_t>& stringIndex) {
    for (const Cell& cell : row.cells) {
        if (!IsWritten(cell))
            continue;
        // Style 0 maps to XF 15, and style n maps to XF 20 + n.
        uint16_t xf = styles.xfFor(cell.style);
        switch (cell.kind) {
        case ValueKind::Empty:
            out.begin(kBlank);
            break;
        case ValueKind::Text:
            out.begin(kLabelSst);
            break;
        // Dates are stored as their serial number, the same as numbers.
        case ValueKind::Number:
        case ValueKind::Date:
            out.begin(kNumber);
            break;
        case ValueKind::Bool:
            out.begin(kBoolErr);
            break;
        }
        out.u16(static_cast<uint16_t>(index));
        out.u16(cell.col);
        out.u16(xf);
        switch (cell.kind) {
        case ValueKind::Empty:
            break;
        case ValueKind::Text:
            // Converts the workbook's text number to the string's position in the SST that was
            // written in the globals.
            out.u32(stringIndex[cell.text()]);
            break;
        case ValueKind::Number:
        case ValueKind::Date:
            out.f64(cell.number());
            break;
        case ValueKind::Bool:
            out.u8(cell.flag() ? 1 : 0);
            out.u8(0); // a boolean, not an error code
            break;
        }
        out.end();
    }
}

} // namespace

void WriteXlsSheet(BiffStream& out, const Worksheet& sheet, bool active, const XlsStyles& styles,
                   const std::vector<uint32_t>& stringIndex) {
    // The standard row height in twips, used in DEFAULTROWHEIGHT and for every row without a
    // height of its own.
    uint16_t standardTwips = Twips(sheet.standardHeight());
    Bof(out, kSheetSubstream);
    Record(out, kCalcMode, {1});
    Record(out, kCalcCount, {100});
    Record(out, kRefMode, {1});
    Record(out, kIteration, {0});
    out.begin(kDelta);
    out.f64(0.001);
    out.end();
    Record(out, kSaveRecalc, {1});
    Record(out, kPrintHeaders, {0});
    Record(out, kPrintGridlines, {0});
    Record(out, kGridSet, {1});
    Record(out, kGuts, {0, 0, 0, 0});
    Record(out, kDefaultRowHeight, {0, standardTwips});
    Record(out, kWsBool, {0x04C1});
    Record(out, kDefColWidth, {8});
    WriteColumns(out, sheet);

    // DIMENSIONS stores the last row and column plus one. Cells B2 to D5 give rows 1 to 5 and
    // columns 1 to 4, and an empty sheet gives all zeros.
    Extent extent = ExtentOf(sheet);
    out.begin(kDimensions);
    out.u32(extent.any ? extent.firstRow : 0);
    out.u32(extent.any ? extent.lastRow + 1 : 0);
    out.u16(static_cast<uint16_t>(extent.any ? extent.firstCol : 0));
    out.u16(static_cast<uint16_t>(extent.any ? extent.lastCol + 1 : 0));
    out.u16(0);
    out.end();

    // Rows go in blocks of 32: the block's ROW records, then its cells.
    std::vector<std::pair<uint32_t, const Row*>> block;
    auto flush = [&] {
        for (auto [index, row] : block)
            WriteRow(out, index, *row, standardTwips);
        for (auto [index, row] : block)
            WriteCells(out, index, *row, styles, stringIndex);
        block.clear();
    };
    sheet.cells().forEachRow([&](uint32_t index, const Row& row) {
        bool hasCells = std::any_of(row.cells.begin(), row.cells.end(), IsWritten);
        // A row without written cells is still written when it has a height of its own, hidden
        // included.
        if (!hasCells && row.height < 0)
            return;
        if (index >= kXlsMaxRows)
            return; // only heights remain out there; cells were refused before
        // Starts a new block when the row falls into a different group of 32. Rows 30, 31 and 33
        // give 30/32 = 0, 31/32 = 0 and 33/32 = 1, so the block is flushed before row 33.
        if (!block.empty() && block.front().first / kRowsPerBlock != index / kRowsPerBlock)
            flush();
        block.emplace_back(index, &row);
    });
    // Writes the last, partly filled block; an empty block writes nothing.
    flush();

    // Grid lines, headers, zeros, default grid colour, outline symbols; the
    // active sheet is also selected and shown.
    uint16_t options = active ? 0x06B6 : 0x00B6;
    uint16_t zoom = static_cast<uint16_t>(sheet.zoom());
    // The zoom field is 0 at 100 percent; any other zoom is given there and again as the SCL ratio
    // zoom/100.
    Record(out, kWindow2, {options, 0, 0, 64, 0, 0, static_cast<uint16_t>(zoom == 100 ? 0 : zoom), 0, 0});
    if (zoom != 100)
        Record(out, kScl, {zoom, 100});
    Record(out, kEof, {});
}

} // namespace office::engine
