#pragma once

// A value handed to or read from a settable property of the engine: cell
// styles and application settings. Like automation, numbers and booleans
// convert into each other; texts never convert.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace office::engine {

using PropertyValue = std::variant<bool, int32_t, double, std::string>;

std::optional<double> AsNumber(const PropertyValue& value);
// Rounded to the nearest integer; none for texts and values outside 32 bits.
std::optional<int32_t> AsInteger(const PropertyValue& value);
std::optional<bool> AsBool(const PropertyValue& value);
const std::string* AsText(const PropertyValue& value);

} // namespace office::engine
