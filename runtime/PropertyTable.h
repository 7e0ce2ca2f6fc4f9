#pragma once

// A unit type's properties as one constant table with a row per property: its number, its
// name, its value kind and how the type serves it. The same rows give the type's descriptors
// (PropertyDescriptors: the eight common ones first, then the rows in their places) and the
// row of a property number (FindProperty). Names are for readers and for the reasons of a
// failed block read; a built descriptor keeps none.
//
// How a property is served is the type's own part of the row. A type that keeps a property in
// a member of its data says which member and what a change of it does (Kept below); the
// spreadsheet units name what in the engine answers it; a menu item gives a pair of functions.
//
//   constexpr rt::PropertyRow<rt::Kept<ButtonData, Change>> kRows[] = {
//       {8, "Picture", rt::kind::kPicture, {&ButtonData::picture, Change::Picture}}, ...};
//   constexpr auto kProperties = rt::PropertyDescriptors(kRows);
//
// Values are the window layer's property values (a `word` and `bytes`), taken as a template
// parameter so that this header stays free of Qt.

#include "runtime/DataTypeDescriptor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace rt {

template <class Serve, class Index = int32_t> struct PropertyRow {
    Index index;      // the property's number: a type's own from 8, a menu item's from 0
    const char* name; // its English name
    uint16_t kind;    // its value kind (kind::)
    Serve serve;      // how the type serves it
};

// --- Descriptors -------------------------------------------------------------------------

namespace property_table {
// Not constant: a table whose numbers leave a gap or repeat fails to compile where its
// descriptors are made.
inline void RowsNumberedOutOfPlace() {}

// The descriptors of rows numbered first, first + 1, ... in any order, each in its place.
template <size_t N, class Row>
constexpr std::array<PropertyDescriptor, N> InPlace(const Row (&rows)[N], int32_t first, uint32_t flags) {
    std::array<PropertyDescriptor, N> out{};
    std::array<bool, N> filled{};
    for (const Row& row : rows) {
        const int32_t at = static_cast<int32_t>(row.index) - first;
        if (at < 0 || static_cast<size_t>(at) >= N || filled[static_cast<size_t>(at)]) {
            RowsNumberedOutOfPlace();
            continue;
        }
        filled[static_cast<size_t>(at)] = true;
        out[static_cast<size_t>(at)] = MakeProperty(row.kind, flags);
    }
    return out;
}
} // namespace property_table

// A unit type's descriptors: the eight common properties, then its own rows (8 on).
template <size_t N, class Row>
constexpr std::array<PropertyDescriptor, kCommonPropertyCount + N> PropertyDescriptors(const Row (&own)[N]) {
    return WithCommonProperties(property_table::InPlace(own, kCommonPropertyCount, 0));
}
// A unit type with no properties of its own.
constexpr std::array<PropertyDescriptor, kCommonPropertyCount> PropertyDescriptors() {
    return WithCommonProperties(std::array<PropertyDescriptor, 0>{});
}
// The descriptors of a type whose every property is common (a menu item: numbers from 0).
template <size_t N, class Row>
constexpr std::array<PropertyDescriptor, N> CommonPropertyDescriptors(const Row (&rows)[N]) {
    return property_table::InPlace(rows, 0, kCommonPropertyFlags);
}

// The row of property `index`, or null. Rows in number order are found at once.
template <size_t N, class Row> constexpr const Row* FindProperty(const Row (&rows)[N], int32_t index) {
    const int32_t at = index - static_cast<int32_t>(rows[0].index);
    if (at >= 0 && static_cast<size_t>(at) < N && static_cast<int32_t>(rows[at].index) == index)
        return &rows[at];
    for (const Row& row : rows)
        if (static_cast<int32_t>(row.index) == index)
            return &row;
    return nullptr;
}

// --- Properties kept in a member of the type's data --------------------------------------------

// The member of Data that keeps a property, among the member types the data uses; monostate
// for a property that is not kept (it is answered by the live control).
template <class Data, class... Types> using KeptMember = std::variant<std::monostate, Types Data::*...>;

// Every change is only kept; for a type whose changes act on nothing live.
enum class OnlyKept : uint8_t { Kept };
// Every read answers the kept member.
enum class ReadKept : uint8_t { Kept };

// A property kept in a member of Data: the member, what a change of it does (the type's own
// enumeration), the range a whole number is kept in, and where a read comes from when not
// from the member (the type's own enumeration; its zero value is the member).
template <class Data, class Change = OnlyKept, class Read = ReadKept,
          class Member = KeptMember<Data, int32_t, uint32_t, bool, std::string>>
struct Kept {
    Member member;
    Change change{};
    int32_t low = std::numeric_limits<int32_t>::min();
    int32_t high = std::numeric_limits<int32_t>::max();
    Read read{};
};

namespace property_table {

// How the value travels: a whole number, a colour or a choice in the value's word (the low 32
// bits), a flag as word 0 or 1 (any non-zero word sets it, and a flag kept in a whole number is
// kept as 0 or 1), a text or a byte block as the value's bytes.
template <class T, class Value> void Store(T& field, const Value& value, uint16_t kind) {
    const auto word = static_cast<uint32_t>(value.word);
    if constexpr (std::is_same_v<T, bool>) {
        field = word != 0;
    } else if constexpr (std::is_same_v<T, std::string>) {
        field = value.bytes;
    } else if constexpr (std::is_same_v<T, std::vector<std::byte>>) {
        auto* bytes = reinterpret_cast<const std::byte*>(value.bytes.data());
        field.assign(bytes, bytes + value.bytes.size());
    } else if constexpr (std::is_enum_v<T>) {
        field = static_cast<T>(static_cast<int32_t>(word));
    } else {
        static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>);
        field = kind == kind::kBool ? static_cast<T>(word != 0) : static_cast<T>(word);
    }
}

template <class Value, class T> Value Load(const T& field) {
    if constexpr (std::is_same_v<T, std::string>) {
        return {0, field};
    } else if constexpr (std::is_same_v<T, std::vector<std::byte>>) {
        return {0, std::string(reinterpret_cast<const char*>(field.data()), field.size())};
    } else {
        return {static_cast<uint32_t>(static_cast<int32_t>(field)), {}};
    }
}

} // namespace property_table

// Keeps a whole number kept by the row within its range.
template <class Data, class Row> void ClampKept(Data& data, const Row& row) {
    using Int = int32_t Data::*;
    if (const Int* member = std::get_if<Int>(&row.serve.member))
        data.** member = std::clamp(data.**member, row.serve.low, row.serve.high);
}

// Writes a value into the row's member, within its range; a row without a member keeps nothing.
template <class Data, class Row, class Value> void StoreKept(Data& data, const Row& row, const Value& value) {
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                property_table::Store(data.*member, value, row.kind);
        },
        row.serve.member);
    ClampKept(data, row);
}

// The value that the row's member holds; empty for a row without a member.
template <class Value, class Data, class Row> Value LoadKept(const Data& data, const Row& row) {
    return std::visit(
        [&](auto member) -> Value {
            if constexpr (std::is_same_v<decltype(member), std::monostate>)
                return {};
            else
                return property_table::Load<Value>(data.*member);
        },
        row.serve.member);
}

} // namespace rt
