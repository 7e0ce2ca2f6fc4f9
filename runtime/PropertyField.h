#pragma once

// A unit type's property kept in a member of its data. A type's property table names
// the member of each property; the member's type says how the value travels: a whole
// number, a colour or a choice in the value's word (the low 32 bits), a flag as word
// 0 or 1 (any non-zero word sets it), a text or a byte block as the value's bytes.
// The value is the window layer's property value: a `word` and `bytes`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace rt {

// The member of Data that holds a property, among the member types the data uses.
template <class Data, class... Types> using PropertyMember = std::variant<Types Data::*...>;

namespace property_field {

template <class T, class Value> void Store(T& field, const Value& value) {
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
        field = static_cast<T>(word);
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

} // namespace property_field

// Writes a property value into the data's member.
template <class Data, class Member, class Value>
void StoreProperty(Data& data, const Member& member, const Value& value) {
    std::visit([&](auto pointer) { property_field::Store(data.*pointer, value); }, member);
}

// The property value that the data's member holds.
template <class Value, class Data, class Member> Value LoadProperty(const Data& data, const Member& member) {
    return std::visit([&](auto pointer) { return property_field::Load<Value>(data.*pointer); }, member);
}

} // namespace rt
