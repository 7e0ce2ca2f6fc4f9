/*
 * Writes a workbook as an .xlsx file by driving libxlsxwriter in constant-memory mode into an
 * AtomicFile's temporary path, one sheet at a time: column widths first, then cells row by row.
 * Each cell's library format comes from one FormatCache shared by all sheets. The file is
 * committed over path only after workbook_close succeeds and VerifyXlsxArchive finds the archive
 * whole; an earlier failure returns before the commit.
 */
#include "XlsxWriter.h"

#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "office/engine/ZipCheck.h"
#include "runtime/ColourRef.h"
#include "runtime/files/AtomicFile.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace office::engine {
namespace {

// libxlsxwriter's own default look, which needs no format object.
constexpr std::string_view kLibraryDefaultFont = "Calibri";
constexpr double kLibraryDefaultFontSize = 11;

// Frees the library workbook when an error return leaves it unclosed; on the success path it is
// released and handed to workbook_close instead.
struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookFree>;

Status LibraryError(const std::string& path, lxw_error error) {
    return Status::Error("cannot write " + path + ": " + lxw_strerror(error));
}

// Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Pure black packs to
// 0, so the library's own black constant is written in its place.
lxw_color_t ToRgb(int32_t color) {
    const rt::Rgb c = rt::RgbOf(static_cast<uint32_t>(color));
    const uint32_t rgb = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb; // 0 means "no colour" to the library
}

// Each of these switches maps an engine enum onto the library's constant; the trailing return
// covers a value outside the enum and gives the default look.
uint8_t ToLibrary(HAlign align) {
    switch (align) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcrossSelection:
        return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

uint8_t ToLibrary(VAlign align) {
    switch (align) {
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Justify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

uint8_t ToLibrary(Underline underline) {
    switch (underline) {
    case Underline::None:
        return LXW_UNDERLINE_NONE;
    case Underline::Single:
        return LXW_UNDERLINE_SINGLE;
    case Underline::Double:
        return LXW_UNDERLINE_DOUBLE;
    case Underline::SingleAccounting:
        return LXW_UNDERLINE_SINGLE_ACCOUNTING;
    case Underline::DoubleAccounting:
        return LXW_UNDERLINE_DOUBLE_ACCOUNTING;
    }
    return LXW_UNDERLINE_NONE;
}

// One library format per style, made when a cell first needs it; the default
// look needs none.
class FormatCache {
public:
    // Both vectors are sized from the style table here, so every id passed in must be below
    // styles.size(). made_ is kept apart from formats_ because nullptr is a valid cached answer
    // (the default look), which must not be rebuilt on each lookup.
    FormatCache(lxw_workbook* book, const StyleTable& styles)
        : book_(book), styles_(styles), formats_(styles.size(), nullptr), made_(styles.size(), false) {}

    lxw_format* operator()(uint16_t id) {
        if (!made_[id]) {
            formats_[id] = make(styles_[id]);
            made_[id] = true;
        }
        return formats_[id];
    }

private:
    // Copying only the font name and size into a default CellStyle and comparing tells whether the
    // style changes anything else. If it does not, and its font and size are the library's own, no
    // format object is made. Otherwise only the properties that differ from the default are set on
    // the new format.
    lxw_format* make(const CellStyle& s) {
        CellStyle plain;
        plain.fontName = s.fontName;
        plain.fontSize = s.fontSize;
        if (s == plain && styles_.fontName(s) == kLibraryDefaultFont && s.fontSize == kLibraryDefaultFontSize)
            return nullptr;
        lxw_format* f = workbook_add_format(book_);
        if (styles_.fontName(s) != kLibraryDefaultFont)
            format_set_font_name(f, styles_.fontName(s).c_str());
        if (s.fontSize != kLibraryDefaultFontSize)
            format_set_font_size(f, s.fontSize);
        if (s.fontColor != kAutomaticColor)
            format_set_font_color(f, ToRgb(s.fontColor));
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.strikethrough)
            format_set_font_strikeout(f);
        if (s.shadow)
            format_set_font_shadow(f);
        if (s.superscript)
            format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
        if (s.subscript)
            format_set_font_script(f, LXW_FONT_SUBSCRIPT);
        if (s.underline != Underline::None)
            format_set_underline(f, ToLibrary(s.underline));
        if (s.horizontal != HAlign::General)
            format_set_align(f, ToLibrary(s.horizontal));
        // format_set_align takes horizontal and vertical constants alike, so this second call adds
        // the vertical alignment without replacing the horizontal one.
        if (s.vertical != VAlign::Bottom)
            format_set_align(f, ToLibrary(s.vertical));
        if (s.indent > 0)
            format_set_indent(f, s.indent);
        if (s.wrap)
            format_set_text_wrap(f);
        if (s.shrink)
            format_set_shrink(f);
        if (s.readingOrder != ReadingOrder::Context)
            format_set_reading_order(f, s.readingOrder == ReadingOrder::LeftToRight ? 1 : 2);
        if (s.numberFormat != 0)
            format_set_num_format(f, styles_.numberFormat(s).c_str());
        return f;
    }

    lxw_workbook* book_;
    const StyleTable& styles_;
    std::vector<lxw_format*> formats_;
    std::vector<bool> made_;
};

// Writes column widths as runs. With the default standard width, only columns holding their own
// width (>= 0) are written, and the scan stops at the end of the column list. With a changed
// standard width, every column up to kMaxColumns is written so that the standard width reaches
// them too. A width of 0 means hidden: such a column is written hidden at the library's default
// width.
lxw_error WriteColumns(lxw_worksheet* ws, const Worksheet& sheet) {
    const auto& columns = sheet.columns();
    auto hasOwnWidth = [&](uint32_t col) { return col < columns.size() && columns[col].width >= 0; };
    // A standard width other than the library's is written onto every other column.
    bool standardChanged = sheet.standardWidth() != kDefaultColumnWidth;
    for (uint32_t col = 0; col < kMaxColumns;) {
        if (!hasOwnWidth(col) && !standardChanged) {
            if (col >= columns.size())
                break;
            ++col;
            continue;
        }
        // A run of columns of one width is one entry.
        double width = sheet.columnWidth(col);
        // For example, own widths 20, 20, 8 at columns 0 to 2 give an entry for columns 0 to 1 at
        // width 20, then one for column 2 at width 8.
        uint32_t last = col;
        while (last + 1 < kMaxColumns && (standardChanged || hasOwnWidth(last + 1)) &&
               sheet.columnWidth(last + 1) == width)
            ++last;
        lxw_row_col_options options{};
        options.hidden = width == 0;
        lxw_error error = worksheet_set_column_opt(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(last),
                                                   width == 0 ? LXW_DEF_COL_WIDTH : width, nullptr, &options);
        if (error != LXW_NO_ERROR)
            return error;
        col = last + 1;
    }
    return LXW_NO_ERROR;
}

// The file format reads "_xHHHH_" in a text as the character with that code, so a text
// holding it literally has its underscore written as "_x005F_", and reads back as it was.
bool StartsEscapeLike(std::string_view text, size_t at) {
    // The size check rejects positions with fewer than seven characters left, so the index reads
    // below stay in range; the caller only passes at < size.
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                       text.begin() + static_cast<std::ptrdiff_t>(at) + 6,
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// For example, "_x0041_" becomes "_x005F_x0041_", which a reader decodes back to "_x0041_". Every
// position is tested, so consecutive escape-like sequences each get the prefix.
std::string ProtectEscapeLikeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (StartsEscapeLike(text, i))
            out += "_x005F";
        out += text[i];
    }
    return out;
}

// The row callback cannot return an error, so the first failure is kept in error, and every later
// row and cell returns at once. A row height of 0 marks a hidden row, which is written at the
// sheet's standard height. A negative height means the row gets no row entry.
lxw_error WriteCells(lxw_worksheet* ws, const Worksheet& sheet, FormatCache& formats) {
    const StringTable& strings = sheet.workbook().strings();
    lxw_error error = LXW_NO_ERROR;
    sheet.cells().forEachRow([&](uint32_t index, const Row& row) {
        if (error != LXW_NO_ERROR)
            return;
        if (row.height >= 0) {
            lxw_row_col_options options{};
            options.hidden = row.height == 0;
            double height = row.height == 0 ? sheet.standardHeight() : row.height;
            error = worksheet_set_row_opt(ws, index, height, nullptr, &options);
        }
        for (const Cell& cell : row.cells) {
            if (error != LXW_NO_ERROR)
                return;
            lxw_format* format = formats(cell.style);
            switch (cell.kind) {
            case ValueKind::Empty:
                // An empty cell is written as a blank only when its style needs a format; without
                // one it would add nothing.
                if (format)
                    error = worksheet_write_blank(ws, index, cell.col, format);
                break;
            case ValueKind::Text: {
                std::string_view text = strings[cell.text()];
                // Every escape-like sequence contains "_x", so a copy is made only for texts
                // holding it; others go straight from the string table.
                if (text.find("_x") == std::string_view::npos) {
                    error = worksheet_write_string(ws, index, cell.col, strings.c_str(cell.text()), format);
                } else {
                    std::string protectedText = ProtectEscapeLikeText(text);
                    error = worksheet_write_string(ws, index, cell.col, protectedText.c_str(), format);
                }
                break;
            }
            case ValueKind::Number:
            // A date is stored as its serial number; its style's number format decides how it
            // shows.
            case ValueKind::Date:
                error = worksheet_write_number(ws, index, cell.col, cell.number(), format);
                break;
            case ValueKind::Bool:
                error = worksheet_write_boolean(ws, index, cell.col, cell.flag(), format);
                break;
            }
        }
    });
    return error;
}

} // namespace

Status WriteXlsxFile(const Workbook& book, const std::string& path) {
    auto created = rt::AtomicFile::Create(path);
    if (!created)
        return created.status();
    rt::AtomicFile file = std::move(*created);

    lxw_workbook_options options{};
    // Constant-memory mode flushes rows as the writer moves past them, so each sheet's rows must
    // be written in ascending order.
    options.constant_memory = LXW_TRUE;
    WorkbookHandle out(workbook_new_opt(file.temporaryPath().c_str(), &options));
    if (!out)
        return Status::Error("cannot write " + path + ": out of memory");
    // One cache serves all sheets because style ids index the workbook's single style table.
    FormatCache formats(out.get(), book.styles());

    for (int number = 1; number <= book.sheetCount(); ++number) {
        const Worksheet& sheet = *book.sheet(number);
        lxw_worksheet* ws = workbook_add_worksheet(out.get(), sheet.name().c_str());
        // The library answers null for a sheet name it refuses, such as an invalid or repeated
        // one.
        if (!ws)
            return Status::Error("cannot write " + path + ": the sheet name \"" + sheet.name() + "\" is refused");
        if (number == book.activeSheetNumber())
            worksheet_activate(ws);
        if (sheet.zoom() != 100)
            worksheet_set_zoom(ws, static_cast<uint16_t>(sheet.zoom()));
        if (!sheet.backgroundPicture().empty()) {
            lxw_error error = worksheet_set_background(ws, sheet.backgroundPicture().c_str());
            if (error != LXW_NO_ERROR)
                return LibraryError(path, error);
        }
        lxw_error error = WriteColumns(ws, sheet);
        if (error == LXW_NO_ERROR)
            error = WriteCells(ws, sheet, formats);
        if (error != LXW_NO_ERROR)
            return LibraryError(path, error);
    }

    // release passes ownership to workbook_close, which frees the workbook itself, so the handle
    // must not free it again.
    lxw_error closed = workbook_close(out.release());
    if (closed != LXW_NO_ERROR)
        return LibraryError(path, closed);
    // A successful close does not prove the file is whole, so the finished archive is checked
    // before it may replace path.
    Status complete = VerifyXlsxArchive(file.temporaryPath(), path);
    if (!complete)
        return complete;
    return file.commit();
}

} // namespace office::engine
