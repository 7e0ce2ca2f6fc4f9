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
    {226, 84, 32},   // Vermillion
}};
constexpr std::array<Rgb, kRowTintCount> kDarkTints = {{
    {0, 0, 0},     // None
    {0, 109, 87},  // Green
    {9, 56, 118},  // Sky
    {5, 27, 51},   // Blue
    {126, 90, 0},  // Yellow
    {66, 37, 0},   // Orange
    {75, 64, 84},  // Grey
    {90, 92, 142}, // Purple
    {140, 40, 54}, // Vermillion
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
