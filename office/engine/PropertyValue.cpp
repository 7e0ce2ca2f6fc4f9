/*
 * Converts property values between kinds. Integers, doubles and booleans are each first turned
 * into a double, and the integer and boolean views are derived from that double. Texts are reached
 * only through AsText.
 */
#include "PropertyValue.h"

#include <cmath>
#include <limits>

namespace office::engine {

std::optional<double> AsNumber(const PropertyValue& value) {
    if (auto* i = std::get_if<int32_t>(&value))
        return *i;
    if (auto* d = std::get_if<double>(&value))
        return *d;
    if (auto* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    return std::nullopt;
}

std::optional<int32_t> AsInteger(const PropertyValue& value) {
    auto number = AsNumber(value);
    // The range check comes before lround. lround rounds halves away from zero, so 2.5 gives 3 and
    // -2.5 gives -3.
    if (!number || !std::isfinite(*number) || std::abs(*number) > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(std::lround(*number));
}

std::optional<bool> AsBool(const PropertyValue& value) {
    auto number = AsNumber(value);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

const std::string* AsText(const PropertyValue& value) { return std::get_if<std::string>(&value); }

} // namespace office::engine
