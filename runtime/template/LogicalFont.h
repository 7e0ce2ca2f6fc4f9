#pragma once

// The 60-byte logical-font record that font properties hand to a unit type
// (operation 4) and that a unit answers for them (operation 6), in the classic
// field order. Templates store fonts in this form.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

} // namespace rt
