#pragma once

// Pieces shared by the core library's unit types: colour values, texts and font
// records. Their property tables are rows of runtime/PropertyTable.h.

#include "CoreUnitBlock.h"

#include "runtime/window/UnitType.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

namespace units {

// --- Colours --------------------------------------------------------------------------

// The colour value that stands for the system's button-face colour.
constexpr uint32_t kButtonFace = 0xFF000000;

// A colour value 0x00BBGGRR as a Qt colour; kButtonFace gives the palette's button colour.
QColor ColourFromValue(uint32_t value);

// --- Texts -------------------------------------------------------------------------------

// A GBK text as widgets show it.
QString FromGbk(const std::string& gbk);

// --- Fonts ------------------------------------------------------------------------------

// The font of a font property: a 60-byte logical-font record; any other block (the
// empty one too) gives the default GUI font.
QFont FontFromBlock(const std::string& block);

} // namespace units
