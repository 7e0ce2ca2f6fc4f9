// Row tints are told apart at a glance, also by viewers with a colour-vision deficiency,
// and the text on them stays readable, in light and dark lists.

#include "units/RowTint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace units {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Converts an 8-bit sRGB channel to linear light: up to 0.04045 (about 10 of 255) it scales
// linearly, above that it follows the 2.4 power curve, so 255 gives 1.0 and 0 gives 0.
double Linear(int channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG contrast ratio, with the lighter colour on top so the result is at least 1; white against
// black gives (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(const QColor& a, const QColor& b) {
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Lab {
    double l, a, b;
};

// CIELAB (D65) of a colour given in linear RGB.
Lab LabOfLinear(std::array<double, 3> rgb) {
    // A dichromat matrix can push a channel below 0 or above 1 (several coefficients are negative
    // or exceed 1), so each channel is clamped to the displayable range first.
    for (double& v : rgb)
        v = std::clamp(v, 0.0, 1.0);
    // X and Z are divided by the white point, so white (1, 1, 1) gives x, y and z of about 1 and
    // hence L = 100 with a = b = 0.
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    // The cube root, except below 216/24389 where a straight segment takes over; black gives f =
    // 16/116 and so L = 0.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// What a viewer sees of `colour`: dichromat simulations (Machado, Oliveira and Fernandes
// 2009, severity 1) act on linear RGB; the identity is normal vision.
Lab Seen(const QColor& colour, const Matrix& vision) {
    // The vision matrices act on linear light, so the channels are linearised before the
    // multiplication.
    const double in[3] = {Linear(colour.red()), Linear(colour.green()), Linear(colour.blue())};
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = vision[i][0] * in[0] + vision[i][1] * in[1] + vision[i][2] * in[2];
    return LabOfLinear(out);
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The CIEDE2000 colour difference (Sharma, Wu and Dalal 2005).
double DeltaE2000(const Lab& p, const Lab& q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2.0;
    // g stretches the a axis for near-grey colours: at mean chroma 0 it is 0.5, and far above
    // chroma 25 it tends to 0.
    const double c7 = std::pow(cMean, 7.0), g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        // A colour with a = b = 0 has no defined hue and gets 0; fmod moves atan2's range of -180
        // to 180 degrees into 0 to 360.
        return a == 0.0 && b == 0.0 ? 0.0 : std::fmod(Degrees(std::atan2(b, a)) + 360.0, 360.0);
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the shorter way round the hue circle: h1 = 350 and h2 = 10 give 10 - 350 = -340,
        // which becomes 20.
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dL = q.l - p.l, dC = c2p - c1p, dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2.0));
    const double lMean = (p.l + q.l) / 2.0, cpMean = (c1p + c2p) / 2.0;
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0)
        hMean = std::abs(h1 - h2) <= 180.0 ? (h1 + h2) / 2.0 : (h1 + h2 + (h1 + h2 < 360.0 ? 360.0 : -360.0)) / 2.0;
    const double t = 1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
                     0.32 * std::cos(Radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(cpMean, 7.0), rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cpMean, sh = 1.0 + 0.015 * cpMean * t;
    // The rotation term couples chroma and hue differences; dTheta peaks at 30 degrees when the
    // mean hue is 275.
    const double rt = -std::sin(Radians(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

struct Palette {
    const char* name;
    QColor base;
};
// White for light lists and a near-black grey for dark ones; every tint is derived from these
// bases.
const Palette kPalettes[] = {{"light", QColor(255, 255, 255)}, {"dark", QColor(30, 30, 30)}};

// Pins the difference formula to published values to four decimals before the tint tests below
// rely on it.
TEST(RowTint, DeltaE2000MatchesPublishedPairs) {
    // Pairs 1, 7 and 17 of the published CIEDE2000 test data.
    EXPECT_NEAR(DeltaE2000({50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(DeltaE2000({50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}), 2.3669, 1e-4);
    EXPECT_NEAR(DeltaE2000({50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}), 27.1492, 1e-4);
}

// 4.5: the contrast that body text needs to be read comfortably (WCAG AA).
TEST(RowTint, TextStaysReadableOnEveryTintInLightAndDarkLists) {
    for (const Palette& p : kPalettes)
        for (int32_t t = 0; t < kRowTintCount; ++t) {
            const QColor background = TintedBackground(static_cast<RowTint>(t), p.base);
            EXPECT_GE(Contrast(background, ReadableText(background)), 4.5) << p.name << " " << t;
        }
}

// 10: a difference seen at a glance; the eye needs about 1 to see one side by side.
TEST(RowTint, EveryTwoTintsAreFarApartForNormalAndDichromaticVision) {
    // Each matrix maps normal linear RGB to what that viewer sees; the identity leaves colours
    // unchanged.
    const std::pair<const char*, Matrix> visions[] = {
        {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
        {"tritanopia",
         {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
    };
    // Each unordered pair of tints is checked once for every palette and vision, so n tints give
    // n(n-1)/2 pairs times 4 visions times 2 palettes.
    for (const Palette& p : kPalettes)
        for (const auto& [vision, matrix] : visions)
            for (int32_t a = 0; a < kRowTintCount; ++a)
                for (int32_t b = a + 1; b < kRowTintCount; ++b) {
                    const Lab seenA = Seen(TintedBackground(static_cast<RowTint>(a), p.base), matrix);
                    const Lab seenB = Seen(TintedBackground(static_cast<RowTint>(b), p.base), matrix);
                    EXPECT_GE(DeltaE2000(seenA, seenB), 10.0)
                        << p.name << " list, " << vision << ": tints " << a << " and " << b;
                }
}

} // namespace
} // namespace units
