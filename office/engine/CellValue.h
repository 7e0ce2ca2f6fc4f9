#pragma once

// What a cell holds. Dates are automation dates: days since 1899-12-30, the
// fraction being the time of day; for dates from March 1900 on this is also the
// spreadsheet's serial date.

#include <cstdint>
#include <string>

namespace office::engine {

enum class ValueKind : uint8_t { Empty, Text, Number, Bool, Date };

struct CellValue {
    ValueKind kind = ValueKind::Empty;
    std::string text;  // Text
    double number = 0; // Number and Date
    bool flag = false; // Bool

    static CellValue Empty() { return {}; }
    static CellValue Text(std::string text) { return {ValueKind::Text, std::move(text), 0, false}; }
    static CellValue Number(double number) { return {ValueKind::Number, {}, number, false}; }
    static CellValue Bool(bool flag) { return {ValueKind::Bool, {}, 0, flag}; }
    static CellValue Date(double serial) { return {ValueKind::Date, {}, serial, false}; }

    bool operator==(const CellValue&) const = default;
};

} // namespace office::engine
