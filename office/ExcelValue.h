#pragma once

// Values crossing between the spreadsheet units and the engine. A unit
// property has one of four kinds; the runtime hands values over in its own
// form (rt::PropertyValue: a word, a double's bits or GBK bytes), the engine
// takes and answers UTF-8 texts and numbers. Reads convert the engine's answer
// to the property's kind, as automation converts a variant.

#include "office/engine/CellValue.h"
#include "office/engine/PropertyValue.h"
#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace office {

enum class ExcelKind : uint8_t { Integer, Number, Bool, Text };

// The automation kind of a property's value kind: a whole number, a double, a boolean or a text.
constexpr ExcelKind ExcelKindOf(uint16_t kind) {
    switch (kind) {
    case rt::kind::kNumber:
        return ExcelKind::Number;
    case rt::kind::kBool:
        return ExcelKind::Bool;
    case rt::kind::kText:
        return ExcelKind::Text;
    default:
        return ExcelKind::Integer;
    }
}

// How a unit hands a boolean over: the application unit as an automation
// boolean, the workbook unit as a small integer holding 0 or 1.
enum class BoolForm : uint8_t { Automation, SmallInteger };

// A written property value in the engine's terms.
engine::PropertyValue FromUnit(const rt::PropertyValue& value, ExcelKind kind, BoolForm form);
// An engine answer converted to the property's kind; what does not convert gives 0 or "".
rt::PropertyValue ToUnit(const engine::PropertyValue& value, ExcelKind kind);
// The unit's answer for a property that has no value (an empty member, an error).
rt::PropertyValue NoValue();

// A cell's value as text (UTF-8): numbers with up to 15 significant digits,
// booleans "True" and "False", dates as "2024/1/2" or "2024/1/2 10:30:00".
std::string CellValueText(const engine::CellValue& value);
// A number as automation writes it as text.
std::string NumberText(double number);

// The conversions at the edge. Texts of plain ASCII, which most cell texts of
// the tool are, are the same bytes in both and are copied without a converter.
std::string ToUtf8(std::string_view gbk);
std::string ToGbk(std::string_view utf8);
// The UTF-8 form of a GBK text without a copy where none is needed: an ASCII
// text itself, else its conversion placed in `buffer`. The export writes the
// same column titles on every row, so the last few conversions are kept.
std::string_view Utf8Of(std::string_view gbk, std::string& buffer);

} // namespace office
