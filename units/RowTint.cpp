#include "units/RowTint.h"

#include <array>

namespace units {
namespace {

struct Hue {
    int red, green, blue;
    double strength; // share of the hue in the blend
};

// Indexed by RowTint.
constexpr std::array<Hue, kRowTintCount> kHues = {{
    {0, 0, 0, 0.0},        // None
    {0, 158, 115, 0.18},   // Green (bluish green)
    {86, 180, 233, 0.22},  // Sky
    {0, 114, 178, 0.14},   // Blue
    {240, 228, 66, 0.30},  // Yellow
    {230, 159, 0, 0.42},   // Orange
    {128, 128, 128, 0.30}, // Grey
    {204, 121, 167, 0.45}, // Purple (reddish purple)
    {213, 94, 0, 0.35},    // Vermillion
}};

int Blend(int base, int hue, double strength) { return static_cast<int>(base + (hue - base) * strength + 0.5); }

} // namespace

QColor TintedBackground(RowTint tint, const QColor& base) {
    auto index = static_cast<size_t>(tint);
    if (index == 0 || index >= kHues.size())
        return base;
    const Hue& hue = kHues[index];
    return QColor(Blend(base.red(), hue.red, hue.strength), Blend(base.green(), hue.green, hue.strength),
                  Blend(base.blue(), hue.blue, hue.strength));
}

} // namespace units
