#include "NumberFormat.h"

#include <algorithm>
#include <cctype>

namespace office::engine {
namespace {

struct BuiltinFormat {
    int id;
    std::string_view text;
};

// Formats 5-8, 14-36 and 41-44 depend on the locale (currency, dates) and are
// always written out as text instead.
constexpr BuiltinFormat kBuiltinFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"}, // "# ??/??", escaped against trigraphs
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string NormalizeNumberFormat(std::string_view format) {
    if (format.empty() || EqualsIgnoringCase(format, kGeneralFormat) || format == "G/通用格式")
        return std::string(kGeneralFormat);
    return std::string(format);
}

int BuiltinNumberFormatId(std::string_view format) {
    for (const BuiltinFormat& builtin : kBuiltinFormats)
        if (builtin.text == format)
            return builtin.id;
    return -1;
}

} // namespace office::engine
