#pragma once

// Fonts on the window layer: a font value on the tool's side (FontValue) is what
// SetUnitProperty receives for a whole font; the runtime converts it to the
// logical-font record (runtime/template/LogicalFont.h), and that record to and from
// a Qt font.

#include "runtime/template/LogicalFont.h"

#include <cstdint>
#include <string>

class QFont;

namespace rt {

// A font on the tool's side: the members that a font member index 0-6 selects.
struct FontValue {
    int32_t angle = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t strikeOut = 0;
    int32_t size = 9;               // points
    const char* faceName = nullptr; // GBK; null or empty: the default face
};

// The face used when a font names none (or one too long): 宋体.
std::string DefaultFontFace();
// The record for a tool-side font; dpiY is the screen's vertical pixels per inch.
LogicalFont LogicalFontFrom(const FontValue& font, int dpiY);
// The record of the default GUI font.
LogicalFont DefaultGuiFont();
// A Qt font for a record (pixel height, weight, flags, face).
QFont ToQFont(const LogicalFont& font);

} // namespace rt
