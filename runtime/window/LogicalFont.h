#pragma once

// The 60-byte logical-font record that font properties hand to a unit type
// (operation 4) and that a unit answers for them (operation 6), in the classic
// field order. A font value on the tool's side (FontValue) is what SetUnitProperty
// receives for a whole font; the runtime converts it to this record.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class QFont;

namespace rt {

struct LogicalFont {
    int32_t height = 0; // negative: character height in pixels
    int32_t width = 0;
    int32_t escapement = 0; // tenths of a degree (the font's angle)
    int32_t orientation = 0;
    int32_t weight = 0; // 700 bold, 0 default
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {}; // GBK, NUL-terminated

    std::string_view face() const { return {faceName, strnlen(faceName, sizeof faceName)}; }
    void setFace(std::string_view gbk) {
        std::memset(faceName, 0, sizeof faceName);
        std::memcpy(faceName, gbk.data(), gbk.size() < sizeof faceName ? gbk.size() : sizeof faceName - 1);
    }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
    // The record held by a byte block; false when the block is shorter than 60 bytes.
    static bool FromBytes(std::string_view block, LogicalFont& out) {
        if (block.size() < sizeof(LogicalFont))
            return false;
        std::memcpy(&out, block.data(), sizeof out);
        return true;
    }
};
static_assert(sizeof(LogicalFont) == 60);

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
// The record for a Qt font.
LogicalFont FromQFont(const QFont& font);

} // namespace rt
