// Row tints stay readable over light and dark backgrounds and can be told apart without
// telling red from green.

#include "units/RowTint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace units {
namespace {

double Linear(int channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// 4.5: the contrast that body text needs to be read comfortably (WCAG AA).
TEST(RowTint, TextStaysReadableOnEveryTintInLightAndDarkPalettes) {
    struct Palette {
        const char* name;
        QColor base, text;
    };
    const Palette palettes[] = {{"light", QColor(255, 255, 255), QColor(0, 0, 0)},
                                {"dark", QColor(30, 30, 30), QColor(230, 230, 230)}};
    for (const Palette& p : palettes)
        for (int32_t t = 0; t < kRowTintCount; ++t)
            EXPECT_GE(Contrast(TintedBackground(static_cast<RowTint>(t), p.base), p.text), 4.5) << p.name << " " << t;
}

TEST(RowTint, TintsDifferInLightnessOrOnTheBlueYellowAxis) {
    // What a viewer without red-green discrimination still sees: lightness and the
    // blue-yellow opponent channel.
    struct Seen {
        double lightness, blueYellow;
    };
    for (QColor base : {QColor(255, 255, 255), QColor(30, 30, 30)}) {
        std::vector<Seen> seen;
        for (int32_t t = 0; t < kRowTintCount; ++t) {
            QColor c = TintedBackground(static_cast<RowTint>(t), base);
            seen.push_back({Luminance(c) * 255.0, c.blue() - (c.red() + c.green()) / 2.0});
        }
        for (size_t a = 0; a < seen.size(); ++a)
            for (size_t b = a + 1; b < seen.size(); ++b)
                EXPECT_GE(std::hypot(seen[a].lightness - seen[b].lightness, seen[a].blueYellow - seen[b].blueYellow),
                          4.0)
                    << "tints " << a << " and " << b << " over " << base.name().toStdString();
    }
}

} // namespace
} // namespace units
