#pragma once

// A colour as the window template, the units and the spreadsheet cells store it:
// 0x00BBGGRR, red in the low byte. Its bytes are read in this one place.

#include <cstdint>

namespace rt {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

constexpr Rgb RgbOf(uint32_t colourRef) {
    return {static_cast<uint8_t>(colourRef & 0xFF), static_cast<uint8_t>((colourRef >> 8) & 0xFF),
            static_cast<uint8_t>((colourRef >> 16) & 0xFF)};
}

constexpr uint32_t ColourRefOf(Rgb rgb) {
    return static_cast<uint32_t>(rgb.red) | static_cast<uint32_t>(rgb.green) << 8 |
           static_cast<uint32_t>(rgb.blue) << 16;
}

} // namespace rt
