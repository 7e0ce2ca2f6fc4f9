#include "XlsWriter.h"

#include "office/engine/AtomicFile.h"
#include "office/engine/BiffStream.h"
#include "office/engine/CompoundFile.h"
#include "office/engine/Utf8.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "office/engine/XlsSharedStrings.h"
#include "office/engine/XlsStyles.h"

#include <algorithm>
#include <cmath>

namespace office::engine {
namespace {

// Record types.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kInterfaceHdr = 0x00E1;
constexpr uint16_t kMms = 0x00C1;
constexpr uint16_t kInterfaceEnd = 0x00E2;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kDsf = 0x0161;
constexpr uint16_t kTabId = 0x013D;
constexpr uint16_t kFnGroupCount = 0x009C;
constexpr uint16_t kWindowProtect = 0x0019;
constexpr uint16_t kProtect = 0x0012;
constexpr uint16_t kPassword = 0x0013;
constexpr uint16_t kProt4Rev = 0x01AF;
constexpr uint16_t kProt4RevPass = 0x01BC;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kBackup = 0x0040;
constexpr uint16_t kHideObj = 0x008D;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kPrecision = 0x000E;
constexpr uint16_t kRefreshAll = 0x01B7;
constexpr uint16_t kBookBool = 0x00DA;
constexpr uint16_t kUsesElfs = 0x0160;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kCalcMode = 0x000D;
constexpr uint16_t kCalcCount = 0x000C;
constexpr uint16_t kRefMode = 0x000F;
constexpr uint16_t kIteration = 0x0011;
constexpr uint16_t kDelta = 0x0010;
constexpr uint16_t kSaveRecalc = 0x005F;
constexpr uint16_t kPrintHeaders = 0x002A;
constexpr uint16_t kPrintGridlines = 0x002B;
constexpr uint16_t kGridSet = 0x0082;
constexpr uint16_t kGuts = 0x0080;
constexpr uint16_t kDefaultRowHeight = 0x0225;
constexpr uint16_t kWsBool = 0x0081;
constexpr uint16_t kDefColWidth = 0x0055;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kScl = 0x00A0;

constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobalsSubstream = 0x0005;
constexpr uint16_t kSheetSubstream = 0x0010;
constexpr uint16_t kUtf16CodePage = 1200;
constexpr uint16_t kDefaultCellXf = 15;
constexpr uint32_t kRowsPerBlock = 32;
constexpr double kStandardColumnWidth = 8.43;

bool IsWritten(const Cell& cell) { return cell.kind != ValueKind::Empty || cell.style != 0; }

void Record(BiffStream& out, uint16_t type, std::initializer_list<uint16_t> words) {
    out.begin(type);
    for (uint16_t word : words)
        out.u16(word);
    out.end();
}

void Bof(BiffStream& out, uint16_t substream) {
    out.begin(kBof);
    out.u16(kBiff8);
    out.u16(substream);
    out.u16(0x0DBB); // build
    out.u16(0x07CC); // year
    out.u32(0); // file history
    out.u32(6); // lowest BIFF version that reads the file: BIFF8
    out.end();
}

uint16_t Twips(double points) { return static_cast<uint16_t>(std::lround(points * 20)); }

// The texts in the order the sheets first use them, and the number of cells using them.
struct SharedStrings {
    std::vector<uint32_t> order;
    std::vector<uint32_t> index; // string number -> position in order
    uint32_t references = 0;
};

Result<SharedStrings> CollectStrings(const Workbook& book) {
    SharedStrings shared;
    shared.index.assign(book.strings().size(), UINT32_MAX);
    for (int number = 1; number <= book.sheetCount(); ++number) {
        const Worksheet& sheet = *book.sheet(number);
        std::string beyond;
        sheet.cells().forEachRow([&](uint32_t row, const Row& r) {
            for (const Cell& cell : r.cells) {
                if (!IsWritten(cell))
                    continue;
                if ((row >= kXlsMaxRows || cell.col >= kXlsMaxColumns) && beyond.empty())
                    beyond = CellName({row, cell.col});
                if (cell.kind != ValueKind::Text)
                    continue;
                ++shared.references;
                uint32_t& at = shared.index[cell.text()];
                if (at == UINT32_MAX) {
                    at = static_cast<uint32_t>(shared.order.size());
                    shared.order.push_back(cell.text());
                }
            }
        });
        if (!beyond.empty())
            return Status::Error("the sheet \"" + sheet.name() + "\" has data in " + beyond +
                                 ", beyond what an .xls workbook holds (65,536 rows, 256 columns); "
                                 "save it as .xlsx instead");
    }
    return shared;
}

void WriteGlobals(BiffStream& out, const Workbook& book, const XlsStyles& styles, const SharedStrings& shared,
                  std::vector<size_t>& sheetOffsetFields) {
    Bof(out, kGlobalsSubstream);
    Record(out, kInterfaceHdr, {kUtf16CodePage});
    Record(out, kMms, {0});
    Record(out, kInterfaceEnd, {});
    Record(out, kCodePage, {kUtf16CodePage});
    Record(out, kDsf, {0});
    out.begin(kTabId);
    for (int number = 1; number <= book.sheetCount(); ++number)
        out.u16(static_cast<uint16_t>(number));
    out.end();
    Record(out, kFnGroupCount, {0x000E});
    Record(out, kWindowProtect, {0});
    Record(out, kProtect, {0});
    Record(out, kPassword, {0});
    Record(out, kProt4Rev, {0});
    Record(out, kProt4RevPass, {0});
    // Window position and size in twips, flags, active sheet, first tab, selected tabs, tab bar ratio.
    Record(out, kWindow1,
           {0x0168, 0x001E, 0x3A5C, 0x23BE, 0x0038, static_cast<uint16_t>(book.activeSheetNumber() - 1), 0, 1, 0x0258});
    Record(out, kBackup, {0});
    Record(out, kHideObj, {0});
    Record(out, kDateMode, {0}); // dates count from 1900
    Record(out, kPrecision, {1});
    Record(out, kRefreshAll, {0});
    Record(out, kBookBool, {0});
    styles.write(out);
    Record(out, kUsesElfs, {0});
    for (int number = 1; number <= book.sheetCount(); ++number) {
        out.begin(kBoundSheet);
        sheetOffsetFields.push_back(out.position());
        out.u32(0); // patched once the sheet's position is known
        out.u8(0);  // visible
        out.u8(0);  // worksheet
        out.shortString(ToUtf16(book.sheet(number)->name()));
        out.end();
    }
    WriteSharedStrings(out, book.strings(), shared.order, shared.references);
    Record(out, kEof, {});
}

void WriteColumns(BiffStream& out, const Worksheet& sheet) {
    const auto& columns = sheet.columns();
    auto hasOwnWidth = [&](uint32_t col) { return col < columns.size() && columns[col].width >= 0; };
    bool standardChanged = sheet.standardWidth() != kStandardColumnWidth;
    for (uint32_t col = 0; col < kXlsMaxColumns; ++col) {
        if (!hasOwnWidth(col) && !standardChanged)
            continue;
        double width = sheet.columnWidth(col);
        uint32_t last = col;
        while (last + 1 < kXlsMaxColumns && (standardChanged || hasOwnWidth(last + 1)) &&
               sheet.columnWidth(last + 1) == width)
            ++last;
        bool hidden = width == 0;
        out.begin(kColInfo);
        out.u16(static_cast<uint16_t>(col));
        out.u16(static_cast<uint16_t>(last));
        out.u16(StoredColumnWidth(hidden ? kStandardColumnWidth : width));
        out.u16(kDefaultCellXf);
        out.u16(hidden ? 0x0001 : 0x0000);
        out.u16(0);
        out.end();
        col = last;
    }
}

struct Extent {
    bool any = false;
    uint32_t firstRow = 0, lastRow = 0;
    uint32_t firstCol = 0, lastCol = 0;
};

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
    out.u16(custom ? Twips(row.height) : standardTwips);
    out.u16(0);
    out.u16(0);
    // Reserved bit 8 is always set; 0x40 marks a height of its own, 0x20 a hidden row.
    out.u16(static_cast<uint16_t>(0x0100 | (custom || hidden ? 0x40 : 0) | (hidden ? 0x20 : 0)));
    out.u16(kDefaultCellXf);
    out.end();
}

void WriteCells(BiffStream& out, uint32_t index, const Row& row, const XlsStyles& styles,
                const SharedStrings& shared) {
    for (const Cell& cell : row.cells) {
        if (!IsWritten(cell))
            continue;
        uint16_t xf = styles.xfFor(cell.style);
        switch (cell.kind) {
        case ValueKind::Empty: out.begin(kBlank); break;
        case ValueKind::Text: out.begin(kLabelSst); break;
        case ValueKind::Number:
        case ValueKind::Date: out.begin(kNumber); break;
        case ValueKind::Bool: out.begin(kBoolErr); break;
        }
        out.u16(static_cast<uint16_t>(index));
        out.u16(cell.col);
        out.u16(xf);
        switch (cell.kind) {
        case ValueKind::Empty: break;
        case ValueKind::Text: out.u32(shared.index[cell.text()]); break;
        case ValueKind::Number:
        case ValueKind::Date: out.f64(cell.number()); break;
        case ValueKind::Bool:
            out.u8(cell.flag() ? 1 : 0);
            out.u8(0); // a boolean, not an error code
            break;
        }
        out.end();
    }
}

void WriteSheet(BiffStream& out, const Worksheet& sheet, bool active, const XlsStyles& styles,
                const SharedStrings& shared) {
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
            WriteCells(out, index, *row, styles, shared);
        block.clear();
    };
    sheet.cells().forEachRow([&](uint32_t index, const Row& row) {
        bool hasCells = std::any_of(row.cells.begin(), row.cells.end(), IsWritten);
        if (!hasCells && row.height < 0)
            return;
        if (index >= kXlsMaxRows)
            return; // only heights remain out there; cells were refused before
        if (!block.empty() && block.front().first / kRowsPerBlock != index / kRowsPerBlock)
            flush();
        block.emplace_back(index, &row);
    });
    flush();

    // Grid lines, headers, zeros, default grid colour, outline symbols; the
    // active sheet is also selected and shown.
    uint16_t options = active ? 0x06B6 : 0x00B6;
    uint16_t zoom = static_cast<uint16_t>(sheet.zoom());
    Record(out, kWindow2, {options, 0, 0, 64, 0, 0, static_cast<uint16_t>(zoom == 100 ? 0 : zoom), 0, 0});
    if (zoom != 100)
        Record(out, kScl, {zoom, 100});
    Record(out, kEof, {});
}

} // namespace

uint16_t StoredColumnWidth(double width) {
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    double pixels = width < 1 ? std::floor(width * (kDigitPixels + kPaddingPixels) + 0.5)
                              : std::floor(width * kDigitPixels + 0.5) + kPaddingPixels;
    return static_cast<uint16_t>(std::floor(pixels / kDigitPixels * 256));
}

Result<std::vector<uint8_t>> BuildXlsWorkbookStream(const Workbook& book) {
    auto shared = CollectStrings(book);
    if (!shared)
        return shared.status();
    auto styles = XlsStyles::Build(book.styles());
    if (!styles)
        return styles.status();

    BiffStream out;
    std::vector<size_t> sheetOffsetFields;
    WriteGlobals(out, book, *styles, *shared, sheetOffsetFields);
    for (int number = 1; number <= book.sheetCount(); ++number) {
        out.patch32(sheetOffsetFields[number - 1], static_cast<uint32_t>(out.position()));
        WriteSheet(out, *book.sheet(number), number == book.activeSheetNumber(), *styles, *shared);
    }
    return std::move(out.bytes());
}

Status WriteXlsFile(const Workbook& book, const std::string& path) {
    auto stream = BuildXlsWorkbookStream(book);
    if (!stream)
        return stream.status();
    CompoundStream workbook{u"Workbook", *stream};
    std::vector<uint8_t> file = BuildCompoundFile(std::span(&workbook, 1));
    stream->clear();
    stream->shrink_to_fit();

    auto created = AtomicFile::Create(path);
    if (!created)
        return created.status();
    Status written = created->write(file.data(), file.size());
    if (!written)
        return written;
    return created->commit();
}

} // namespace office::engine
