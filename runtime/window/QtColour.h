#pragma once

// A stored colour (0x00BBGGRR, ColourRef.h) as a Qt colour and back.

#include "runtime/ColourRef.h"

#include <QColor>

namespace rt {

inline QColor ToQColor(uint32_t colourRef) {
    const Rgb rgb = RgbOf(colourRef);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

inline uint32_t ToColourRef(const QColor& colour) {
    return ColourRefOf({static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                        static_cast<uint8_t>(colour.blue())});
}

} // namespace rt
