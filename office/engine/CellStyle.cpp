/*
 * Gives each style field a lower-case English name for use in messages.
 */
#include "CellStyle.h"

namespace office::engine {

const char* StyleFieldName(StyleField field) {
    // With no default case, compilers that check switches on enumerations can warn when a
    // StyleField has no case here.
    switch (field) {
    case StyleField::NumberFormat:
        return "number format";
    case StyleField::FontName:
        return "font name";
    case StyleField::FontSize:
        return "font size";
    case StyleField::FontColor:
        return "font colour";
    case StyleField::Bold:
        return "bold";
    case StyleField::Italic:
        return "italic";
    case StyleField::Strikethrough:
        return "strikethrough";
    case StyleField::Shadow:
        return "shadow";
    case StyleField::Subscript:
        return "subscript";
    case StyleField::Superscript:
        return "superscript";
    case StyleField::Underline:
        return "underline";
    case StyleField::Horizontal:
        return "horizontal alignment";
    case StyleField::Vertical:
        return "vertical alignment";
    case StyleField::ReadingOrder:
        return "reading order";
    case StyleField::Indent:
        return "indent level";
    case StyleField::AddIndent:
        return "add indent";
    case StyleField::WrapText:
        return "wrap text";
    case StyleField::ShrinkToFit:
        return "shrink to fit";
    }
    // Reached only for a value outside the enumeration, since every named field returns inside the
    // switch.
    return "style field";
}

} // namespace office::engine
