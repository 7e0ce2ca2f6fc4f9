#pragma once

// Pieces shared by the core library's unit types: their property tables (the
// eight common properties followed by the type's own, described by one row per
// own property), colour values and font records.

#include "CoreUnitBlock.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/PropertyField.h"
#include "runtime/window/UnitType.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace units {

// A type's property table from the value kinds of its own properties (index 8 on).
template <size_t N>
constexpr std::array<rt::PropertyDescriptor, rt::kCommonPropertyCount + N>
UnitPropertyTable(const std::array<uint16_t, N>& ownKinds) {
    std::array<rt::PropertyDescriptor, N> own{};
    for (size_t i = 0; i < N; ++i)
        own[i] = rt::MakeProperty(ownKinds[i]);
    return rt::WithCommonProperties(own);
}

// One own property of a type whose data keeps every property in a member: its value
// kind, its member, and what a change of it does to the widget (the type's own
// enumeration). A choice is kept within [0, high].
template <class Data, class Change> struct UnitPropertyRow {
    uint16_t kind;
    rt::PropertyMember<Data, int32_t, uint32_t, std::string> member;
    Change change;
    int32_t high = 0;
};

// The property table of a type from its rows, in property order.
template <class Data, class Change, size_t N>
constexpr auto UnitPropertyTable(const UnitPropertyRow<Data, Change> (&rows)[N]) {
    std::array<uint16_t, N> kinds{};
    for (size_t i = 0; i < N; ++i)
        kinds[i] = rows[i].kind;
    return UnitPropertyTable(kinds);
}

// The row of a type property (its index - 8), or null.
template <class Data, class Change, size_t N>
constexpr const UnitPropertyRow<Data, Change>* FindUnitProperty(const UnitPropertyRow<Data, Change> (&rows)[N],
                                                                int32_t typeProperty) {
    return typeProperty >= 0 && static_cast<size_t>(typeProperty) < N ? &rows[typeProperty] : nullptr;
}

// Writes a value into the row's member; a choice is clamped into its range.
template <class Data, class Change>
void StoreUnitProperty(Data& data, const UnitPropertyRow<Data, Change>& row, const rt::PropertyValue& value) {
    rt::StoreProperty(data, row.member, value);
    if (row.kind == rt::kind::kChoice) {
        int32_t& choice = data.*std::get<int32_t Data::*>(row.member);
        choice = ClampChoice(choice, row.high);
    }
}

template <class Data, class Change>
rt::PropertyValue LoadUnitProperty(const Data& data, const UnitPropertyRow<Data, Change>& row) {
    return rt::LoadProperty<rt::PropertyValue>(data, row.member);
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
