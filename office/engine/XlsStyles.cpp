/*
 * Converts the workbook's StyleTable into BIFF style records. Build runs once and can fail. It
 * checks the XF limit, fits custom font colours into the 56-entry palette, gives each distinct
 * font a font number, gives each number format a built-in or custom id, and packs the alignment
 * bytes into one Xf per style from 1 upward. write then emits FONT, FORMAT, XF, STYLE and, if
 * needed, PALETTE records in that order. Style 0 supplies only the default font, because xfFor
 * sends it to XF 15.
 */
#include "XlsStyles.h"

#include "office/engine/NumberFormat.h"
#include "office/engine/Utf8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace office::engine {
namespace {

constexpr uint16_t kFontRecord = 0x0031;
constexpr uint16_t kFormatRecord = 0x041E;
constexpr uint16_t kXfRecord = 0x00E0;
constexpr uint16_t kStyleRecord = 0x0293;
constexpr uint16_t kPaletteRecord = 0x0092;

constexpr size_t kMaxFonts = 500;
constexpr size_t kMaxXfs = 4050;
constexpr uint16_t kFirstCustomFormat = 164;
constexpr uint16_t kFirstPaletteIndex = 8;

// The standard palette, entries 8 to 63, as 0xRRGGBB.
constexpr std::array<uint32_t, 56> kStandardPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Swaps the lowest and third bytes to give 0xRRGGBB, so 0x0000FF becomes 0xFF0000.
uint32_t ToRgb(int32_t color) {
    uint32_t c = static_cast<uint32_t>(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The result fills bits 0 to 2 of the XF alignment byte; values outside the enum fall back to 0.
uint8_t AlignmentCode(HAlign align) {
    switch (align) {
    case HAlign::General:
        return 0;
    case HAlign::Left:
        return 1;
    case HAlign::Center:
        return 2;
    case HAlign::Right:
        return 3;
    case HAlign::Fill:
        return 4;
    case HAlign::Justify:
        return 5;
    case HAlign::CenterAcrossSelection:
        return 6;
    case HAlign::Distributed:
        return 7;
    }
    return 0;
}

// The result fills bits 4 to 6 of the alignment byte; values outside the enum fall back to 2,
// Bottom's code.
uint8_t AlignmentCode(VAlign align) {
    switch (align) {
    case VAlign::Top:
        return 0;
    case VAlign::Center:
        return 1;
    case VAlign::Bottom:
        return 2;
    case VAlign::Justify:
        return 3;
    case VAlign::Distributed:
        return 4;
    }
    return 2;
}

uint8_t UnderlineCode(Underline underline) {
    switch (underline) {
    case Underline::None:
        return 0;
    case Underline::Single:
        return 1;
    case Underline::Double:
        return 2;
    case Underline::SingleAccounting:
        return 0x21;
    case Underline::DoubleAccounting:
        return 0x22;
    }
    return 0;
}

uint8_t ReadingOrderCode(ReadingOrder order) {
    switch (order) {
    case ReadingOrder::Context:
        return 0;
    case ReadingOrder::LeftToRight:
        return 1;
    case ReadingOrder::RightToLeft:
        return 2;
    }
    return 0;
}

// Squared distance in RGB, used only for comparison. For example, 0xFF0000 and 0xFE0101 are 3
// apart.
int Distance(uint32_t a, uint32_t b) {
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int dr = channel(a, 16) - channel(b, 16), dg = channel(a, 8) - channel(b, 8), db = channel(a, 0) - channel(b, 0);
    return dr * dr + dg * dg + db * db;
}

// Writes one 20-byte XF; borders, diagonal and fill pattern are always zero.
void WriteXf(BiffStream& out, uint16_t font, uint16_t format, uint16_t typeAndParent, uint8_t alignment, uint8_t indent,
             uint8_t used) {
    out.begin(kXfRecord);
    out.u16(font);
    out.u16(format);
    out.u16(typeAndParent);
    out.u8(alignment);
    out.u8(0); // rotation
    out.u8(indent);
    out.u8(used);
    out.u32(0);      // border lines
    out.u32(0);      // border colours, diagonal, fill pattern
    out.u16(0x20C0); // pattern colours: foreground 64, background 65 (system colours)
    out.end();
}

} // namespace

Result<XlsStyles> XlsStyles::Build(const StyleTable& styles) {
    // Styles 1 to n-1 take XFs 21 to n+19, which must stay at or below 4050. So at most 4030
    // styles fit, the number the message reports.
    if (styles.size() - 1 + kFirstCellXf > kMaxXfs)
        return Status::Error("the workbook uses " + std::to_string(styles.size()) +
                             " different cell styles; an .xls workbook holds at most " +
                             std::to_string(kMaxXfs - kFirstCellXf + 1));
    XlsStyles out;
    out.palette_ = kStandardPalette;

    // Colours: standard ones keep their entry; others take entries from the end
    // of the palette that no standard colour in use needs; past that, the nearest.
    std::set<uint32_t> colours;
    // Collects the distinct RGB values of every non-automatic font colour, style 0 included.
    for (size_t id = 0; id < styles.size(); ++id)
        if (styles[uint16_t(id)].fontColor != kAutomaticColor)
            colours.insert(ToRgb(styles[uint16_t(id)].fontColor));
    std::vector<bool> taken(56, false);
    std::vector<uint32_t> custom;
    // find returns the first equal entry, so a colour listed twice in the standard palette marks
    // only its first slot.
    for (uint32_t rgb : colours) {
        auto it = std::find(kStandardPalette.begin(), kStandardPalette.end(), rgb);
        if (it != kStandardPalette.end())
            taken[it - kStandardPalette.begin()] = true;
        else
            custom.push_back(rgb);
    }
    // Custom colours overwrite slots not in use from 55 downward, largest RGB first because the
    // set is sorted ascending. Any colours left over once the free slots run out are matched to
    // the nearest entry by colourIndex.
    for (int slot = 55; slot >= 0 && !custom.empty(); --slot) {
        if (taken[slot])
            continue;
        out.palette_[slot] = custom.back();
        taken[slot] = true;
        custom.pop_back();
        out.paletteChanged_ = true;
    }
    // Picks the nearest palette entry, with ties going to the lower slot because the comparison is
    // strict, and adds 8 since entries start at index 8. An exact match in slot 55 gives 63, and
    // automatic gives 0x7FFF.
    auto colourIndex = [&](int32_t color) -> uint16_t {
        if (color == kAutomaticColor)
            return 0x7FFF;
        uint32_t rgb = ToRgb(color);
        size_t best = 0;
        for (size_t i = 0; i < out.palette_.size(); ++i)
            if (Distance(out.palette_[i], rgb) < Distance(out.palette_[best], rgb))
                best = i;
        return static_cast<uint16_t>(kFirstPaletteIndex + best);
    };

    auto fontOf = [&](const CellStyle& s) {
        Font font;
        font.name = ToUtf16(styles.fontName(s));
        // Points become twentieths, so 11 points become 220 twips; superscript wins over subscript
        // when both are set.
        font.twips = static_cast<uint16_t>(std::lround(s.fontSize * 20));
        font.color = colourIndex(s.fontColor);
        font.underline = UnderlineCode(s.underline);
        font.script = s.superscript ? 1 : s.subscript ? 2 : 0;
        font.bold = s.bold;
        font.italic = s.italic;
        font.strikethrough = s.strikethrough;
        font.shadow = s.shadow;
        return font;
    };
    out.defaultFont_ = fontOf(styles[0]);

    std::map<std::string, uint16_t> formatIds;
    for (size_t id = 1; id < styles.size(); ++id) {
        const CellStyle& s = styles[uint16_t(id)];
        Xf xf;
        Font font = fontOf(s);
        // A font equal to the default uses number 0; other fonts are de-duplicated by a linear
        // search, and at most 500 are kept.
        if (font == out.defaultFont_) {
            xf.font = 0;
        } else {
            auto it = std::find(out.fonts_.begin(), out.fonts_.end(), font);
            if (it == out.fonts_.end()) {
                if (out.fonts_.size() >= kMaxFonts)
                    return Status::Error("the workbook uses more fonts than an .xls workbook holds");
                it = out.fonts_.insert(out.fonts_.end(), font);
            }
            // Font number 4 does not exist in this format: the fifth record is number 5.
            xf.font = static_cast<uint16_t>(5 + (it - out.fonts_.begin()));
        }
        const std::string& format = styles.numberFormat(s);
        int builtin = BuiltinNumberFormatId(format);
        if (builtin >= 0) {
            xf.format = static_cast<uint16_t>(builtin);
        } else {
            // formatIds.size() is read before the insert, so custom formats are numbered 164, 165
            // and so on in the order first seen; a format seen again reuses its id.
            auto [it, added] = formatIds.emplace(format, kFirstCustomFormat + formatIds.size());
            if (added)
                out.formats_.emplace_back(it->second, ToUtf16(format));
            xf.format = it->second;
        }
        // Bits 0 to 2 hold the horizontal code, bit 3 the wrap flag and bits 4 to 6 the vertical
        // code. Center with wrap and Top gives 2 | 8 | 0 = 0x0A.
        xf.alignment =
            static_cast<uint8_t>(AlignmentCode(s.horizontal) | (s.wrap ? 0x08 : 0) | (AlignmentCode(s.vertical) << 4));
        // The low bits hold the indent, bit 4 the shrink flag and bits 6 and 7 the reading order.
        xf.indent = static_cast<uint8_t>(s.indent | (s.shrink ? 0x10 : 0) | (ReadingOrderCode(s.readingOrder) << 6));
        out.cellXfs_.push_back(xf);
    }
    return out;
}

// Writes one FONT record with its size, attribute bits, palette colour, weight, script, underline
// and name.
void XlsStyles::writeFont(BiffStream& out, const Font& font) {
    out.begin(kFontRecord);
    out.u16(font.twips);
    // The weight below says bold; older readers look at bit 0 as well.
    out.u16(static_cast<uint16_t>((font.bold ? 0x01 : 0) | (font.italic ? 0x02 : 0) | (font.strikethrough ? 0x08 : 0) |
                                  (font.shadow ? 0x20 : 0)));
    out.u16(font.color);
    out.u16(font.bold ? 700 : 400);
    out.u16(font.script);
    out.u8(font.underline);
    out.u8(0);                                                // family: unknown
    out.u8(BiffStream::IsCompressible(font.name) ? 0 : 0x86); // character set: Western, or GB2312
    out.u8(0);
    out.shortString(font.name);
    out.end();
}

void XlsStyles::write(BiffStream& out) const {
    // Four copies of the default font fill numbers 0 to 3, so the fonts listed in fonts_ start at
    // number 5, as Build numbers them.
    for (int i = 0; i < 4; ++i)
        writeFont(out, defaultFont_);
    for (const Font& font : fonts_)
        writeFont(out, font);

    for (const auto& [id, text] : formats_) {
        out.begin(kFormatRecord);
        out.u16(id);
        out.longString(text);
        out.end();
    }

    // Style XFs 0-14, the default cell XF 15, then the built-in styles Comma,
    // Comma [0], Currency, Currency [0] and Percent.
    WriteXf(out, 0, 0, 0xFFF5, 0x20, 0, 0x00);
    // Style XFs 1 to 14 differ from XF 0 only in their used-attribute byte.
    for (int i = 1; i < 15; ++i)
        WriteXf(out, 0, 0, 0xFFF5, 0x20, 0, 0xF4);
    WriteXf(out, 0, 0, 0x0001, 0x20, 0, 0x00);
    for (uint16_t format : {0x2B, 0x29, 0x2C, 0x2A, 0x09})
        WriteXf(out, 0, format, 0xFFF5, 0x20, 0, 0xF8);
    // Cell XFs: locked, parent style XF 0; the used-attribute flags mark the
    // number format, font and alignment as the cell's own.
    for (const Xf& xf : cellXfs_)
        WriteXf(out, xf.font, xf.format, 0x0001, xf.alignment, xf.indent, 0x1C);

    // Each pair links an XF to a built-in style number: 0x10 to 0x14 are XFs 16 to 20, written
    // after the default cell XF, and 0x00 is style XF 0. Bit 0x8000 marks the style as built in.
    static constexpr std::pair<uint16_t, uint8_t> kBuiltinStyles[] = {{0x10, 3}, {0x11, 6}, {0x12, 4},
                                                                      {0x13, 7}, {0x00, 0}, {0x14, 5}};
    for (auto [xf, builtin] : kBuiltinStyles) {
        out.begin(kStyleRecord);
        out.u16(static_cast<uint16_t>(0x8000 | xf));
        out.u8(builtin);
        out.u8(0xFF);
        out.end();
    }

    // Written only when Build placed a custom colour: all 56 entries, each as red, green, blue and
    // a zero byte.
    if (paletteChanged_) {
        out.begin(kPaletteRecord);
        out.u16(static_cast<uint16_t>(palette_.size()));
        for (uint32_t rgb : palette_) {
            out.u8(static_cast<uint8_t>(rgb >> 16));
            out.u8(static_cast<uint8_t>(rgb >> 8));
            out.u8(static_cast<uint8_t>(rgb));
            out.u8(0);
        }
        out.end();
    }
}

} // namespace office::engine
