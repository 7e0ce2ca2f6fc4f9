#include "units/RowTint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace units {
namespace {

struct Rgb {
    int red, green, blue;
};

// Indexed by RowTint; None stands for the list's own background. The colours were
// chosen so that every two of them, the background included, stay far apart (CIEDE2000
// of 10 or more) for normal vision and when simulated for protanopia, deuteranopia and
// tritanopia, while dark text on the light set and light text on the dark set keep a
// contrast of at least 5:1. Lightness carries much of the difference, since that is
// what every viewer sees.
constexpr std::array<Rgb, kRowTintCount> kLightTints = {{
    {0, 0, 0},       // None
    {227, 255, 219}, // Green
    {183, 236, 255}, // Sky
    {178, 194, 255}, // Blue
    {255, 246, 127}, // Yellow
    {255, 204, 161}, // Orange
    {204, 211, 201}, // Grey
    {239, 154, 197}, // Purple
}};
constexpr std::array<Rgb, kRowTintCount> kDarkTints = {{
    {0, 0, 0},      // None
    {24, 109, 77},  // Green
    {3, 66, 97},    // Sky
    {0, 26, 48},    // Blue
    {119, 79, 7},   // Yellow
    {51, 29, 0},    // Orange
    {66, 71, 73},   // Grey
    {112, 82, 151}, // Purple
}};

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

constexpr Rgb kDarkText = {0, 0, 0};
constexpr Rgb kLightText = {230, 230, 230};

QColor ToColour(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Whether dark text reads better on `background` than light text.
bool IsLight(const QColor& background) {
    const double l = RelativeLuminance(background);
    return Contrast(l, RelativeLuminance(ToColour(kDarkText))) >= Contrast(l, RelativeLuminance(ToColour(kLightText)));
}

} // namespace

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
}

QColor TintedBackground(RowTint tint, const QColor& base) {
    auto index = static_cast<size_t>(tint);
    if (index == 0 || index >= kRowTintCount)
        return base;
    return ToColour(IsLight(base) ? kLightTints[index] : kDarkTints[index]);
}

double ContrastRatio(const QColor& a, const QColor& b) { return Contrast(RelativeLuminance(a), RelativeLuminance(b)); }

QColor ReadableText(const QColor& background) { return ToColour(IsLight(background) ? kDarkText : kLightText); }

} // namespace units
