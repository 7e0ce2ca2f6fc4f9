#pragma once

// Row tints of the super list box. Each status has its own colour in a light set (for
// lists with a light background) and a dark set (for dark ones); every two of them can
// be told apart at a glance, also by people with the common colour-vision deficiencies,
// and text on them keeps the contrast that body text needs.

#include "units/ListRow.h"

#include <QColor>

namespace units {

// The relative luminance of a colour, 0 (black) to 1 (white), as contrast ratios use it.
double RelativeLuminance(const QColor& colour);
// The background of a row with `tint` in a list whose background is `base`: the light set
// where dark text reads better on `base`, else the dark set.
QColor TintedBackground(RowTint tint, const QColor& base);
// Text that reads on `background` when the list sets no text colour of its own.
QColor ReadableText(const QColor& background);
// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

} // namespace units
