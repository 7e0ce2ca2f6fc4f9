#pragma once

// The look of a cell: font, alignment and number format. The enumerations carry
// the spreadsheet's own automation constants, so values pass through the units
// unchanged; a value outside them is refused, as the spreadsheet refuses it.

#include "office/engine/PropertyValue.h"

#include <cstdint>

namespace office::engine {

enum class HAlign : int32_t {
    General = 1,
    Left = -4131,
    Center = -4108,
    Right = -4152,
    Fill = 5,
    Justify = -4130,
    CenterAcrossSelection = 7,
    Distributed = -4117,
};

enum class VAlign : int32_t { Top = -4160, Center = -4108, Bottom = -4107, Justify = -4130, Distributed = -4117 };

enum class Underline : int32_t { None = -4142, Single = 2, Double = -4119, SingleAccounting = 4, DoubleAccounting = 5 };

enum class ReadingOrder : int32_t { Context = -5002, LeftToRight = -5003, RightToLeft = -5004 };

// Colours are the spreadsheet's: red + 256 * green + 65536 * blue.
inline constexpr int32_t kAutomaticColor = -1;
inline constexpr double kDefaultFontSize = 11;
inline constexpr int kMaxIndent = 15;

// Font names and number formats are kept once per workbook (see StyleTable); a
// style refers to them by index. Number format 0 is "General".
struct CellStyle {
    uint16_t fontName = 0;
    uint16_t numberFormat = 0;
    float fontSize = kDefaultFontSize;
    int32_t fontColor = kAutomaticColor;
    Underline underline = Underline::None;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    ReadingOrder readingOrder = ReadingOrder::Context;
    uint8_t indent = 0;
    bool addIndent = false;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool shadow = false;
    bool subscript = false;
    bool superscript = false;
    bool wrap = false;
    bool shrink = false;

    bool operator==(const CellStyle&) const = default;
};

// The fields that a range sets and reads one at a time.
enum class StyleField {
    NumberFormat, // text
    FontName,     // text
    FontSize,     // double, 1 to 409
    FontColor,    // int32 colour
    Bold,         // bool
    Italic,
    Strikethrough,
    Shadow,
    Subscript,
    Superscript,
    Underline,    // int32, Underline
    Horizontal,   // int32, HAlign
    Vertical,     // int32, VAlign
    ReadingOrder, // int32, ReadingOrder
    Indent,       // int32, 0 to 15
    AddIndent,    // bool
    WrapText,     // bool
    ShrinkToFit,  // bool
};

const char* StyleFieldName(StyleField field);

} // namespace office::engine
