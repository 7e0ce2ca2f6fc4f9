#pragma once

// Pieces shared by the core library's unit types: their property tables (the
// eight common properties followed by the type's own), colour values and font
// records.

#include "runtime/DataTypeDescriptor.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace units {

// The eight common properties: left, top, width, height, tag, visible, disabled, mouse pointer.
inline constexpr std::array<uint16_t, 8> kCommonPropertyKinds = {
    rt::kind::kInteger, rt::kind::kInteger, rt::kind::kInteger, rt::kind::kInteger,
    rt::kind::kText,    rt::kind::kBool,    rt::kind::kBool,    rt::kind::kMousePointer,
};
constexpr int32_t kFirstTypeProperty = static_cast<int32_t>(kCommonPropertyKinds.size());

// A type's property table from the value kinds of its own properties (index 8 on).
template <size_t N>
constexpr std::array<rt::PropertyDescriptor, 8 + N> UnitPropertyTable(const std::array<uint16_t, N>& ownKinds) {
    std::array<rt::PropertyDescriptor, 8 + N> table{};
    for (size_t i = 0; i < kCommonPropertyKinds.size(); ++i)
        table[i].typeWord = kCommonPropertyKinds[i] | rt::kCommonPropertyFlags;
    for (size_t i = 0; i < N; ++i)
        table[8 + i].typeWord = ownKinds[i];
    return table;
}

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
