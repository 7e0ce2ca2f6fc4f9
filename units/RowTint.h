#pragma once

// Row tints of the super list box: a hue blended into the row's background. The hues
// are from a palette that people with the common colour-vision deficiencies tell apart,
// and they differ in strength as well as hue: the tints meant to catch the eye (orange,
// purple, vermillion) are blended in about twice as strongly as the quiet ones. Blending into the
// background, whatever it is, keeps the text's contrast in light and dark palettes.

#include "units/ListRow.h"

#include <QColor>

namespace units {

// The background of a row with `tint` over the list's background `base`.
QColor TintedBackground(RowTint tint, const QColor& base);

} // namespace units
