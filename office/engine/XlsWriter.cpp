/*
 * Builds a .xls file from a Workbook. Strings and styles are checked first, so a sheet with cells
 * past the format's limits, or too many styles or fonts, fails before any bytes are written. The
 * globals substream leaves each BOUNDSHEET offset as a placeholder; each placeholder is patched
 * with the position of its sheet's substream just before that sheet is written. The finished
 * stream becomes the single "Workbook" stream of a compound file, which is written through an
 * AtomicFile.
 */
#include "XlsWriter.h"

#include "office/engine/BiffRecords.h"
#include "office/engine/BiffStream.h"
#include "office/engine/CompoundFile.h"
#include "office/engine/Utf8.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "office/engine/XlsSharedStrings.h"
#include "office/engine/XlsSheet.h"
#include "office/engine/XlsStyles.h"
#include "runtime/files/AtomicFile.h"

#include <algorithm>
#include <cmath>

namespace office::engine {
namespace {

using namespace biff;

// The texts in the order the sheets first use them, and the number of cells using them.
struct SharedStrings {
    std::vector<uint32_t> order;
    std::vector<uint32_t> index; // string number -> position in order
    uint32_t references = 0;
};

// Strings are numbered by first use: sheets in order, then cells in the order forEachRow gives
// them. references counts every text cell, repeats included, and index stays UINT32_MAX for texts
// no cell uses.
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
                // Only the first cell out of range in each sheet is named; the sheet's scan still
                // finishes before the error is returned.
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
        // Remembers where the offset field starts so BuildXlsWorkbookStream can patch it, one
        // entry per sheet in sheet order.
        sheetOffsetFields.push_back(out.position());
        out.u32(0); // patched once the sheet's position is known
        out.u8(0);  // visible
        out.u8(0);  // worksheet
        out.shortString(ToUtf16(book.sheet(number)->name()));
        out.end();
    }
    // The SST comes after the BOUNDSHEET records, at the end of the globals substream.
    WriteSharedStrings(out, book.strings(), shared.order, shared.references);
    Record(out, kEof, {});
}

} // namespace

// Converts a width in characters to 1/256ths of a 7-pixel digit, padding included. For 8.43:
// floor(59.51) = 59, plus 5 gives 64 pixels, and 64/7 × 256 gives 2340. A width below 1 scales the
// padding too, so 0.5 gives 6 pixels and 219. At most 255, it gives 65462, which fits 16 bits.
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
        // The current position is where this sheet's BOF begins, so the patch must come before
        // WriteXlsSheet.
        out.patch32(sheetOffsetFields[number - 1], static_cast<uint32_t>(out.position()));
        WriteXlsSheet(out, *book.sheet(number), number == book.activeSheetNumber(), *styles, shared->index);
    }
    return std::move(out.bytes());
}

Status WriteXlsFile(const Workbook& book, const std::string& path) {
    auto stream = BuildXlsWorkbookStream(book);
    if (!stream)
        return stream.status();
    CompoundStream workbook{u"Workbook", *stream};
    std::vector<uint8_t> file = BuildCompoundFile(std::span(&workbook, 1));
    // Once the compound file's bytes exist, the workbook stream's buffer is released so both are
    // not held during the write.
    stream->clear();
    stream->shrink_to_fit();

    // The file is committed only after the whole write succeeds; any failure returns before
    // commit.
    auto created = rt::AtomicFile::Create(path);
    if (!created)
        return created.status();
    Status written = created->write(file.data(), file.size());
    if (!written)
        return written;
    return created->commit();
}

} // namespace office::engine
