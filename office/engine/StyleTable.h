#pragma once

// A workbook's distinct cell styles. Cells keep a 16-bit style number, so a
// sheet of a hundred thousand rows in one look costs one style, not one per
// cell. Style 0 is the workbook's default look. Font names and number formats
// are kept once each and referred to by number.

#include "office/engine/CellStyle.h"
#include "office/engine/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace office::engine {

class StyleTable {
public:
    StyleTable(std::string_view defaultFont, double defaultFontSize);

    size_t size() const { return styles_.size(); }
    const CellStyle& operator[](uint16_t id) const { return styles_[id]; }
    const std::string& fontName(const CellStyle& style) const { return fontNames_[style.fontName]; }
    const std::string& numberFormat(const CellStyle& style) const { return numberFormats_[style.numberFormat]; }
    bool isTextFormat(uint16_t id) const { return styles_[id].numberFormat == textFormat_; }
    bool isGeneralFormat(uint16_t id) const { return styles_[id].numberFormat == 0; }

    // The style equal to style `from` except in one field; the value is checked
    // as the spreadsheet checks it.
    Result<uint16_t> withField(uint16_t from, StyleField field, const PropertyValue& value);
    PropertyValue field(uint16_t id, StyleField field) const;

private:
    class NameTable {
    public:
        Result<uint16_t> intern(std::string_view name);
        const std::string& operator[](uint16_t id) const { return names_[id]; }

    private:
        std::vector<std::string> names_;
        std::unordered_map<std::string, uint16_t> ids_;
    };
    struct StyleHash {
        size_t operator()(const CellStyle& style) const;
    };
    struct LastChange {
        uint16_t from;
        StyleField field;
        PropertyValue value;
        uint16_t to;
    };

    Result<uint16_t> intern(const CellStyle& style);
    Status apply(CellStyle& style, StyleField field, const PropertyValue& value);

    std::vector<CellStyle> styles_;
    std::unordered_map<CellStyle, uint16_t, StyleHash> ids_;
    NameTable fontNames_;
    NameTable numberFormats_;
    uint16_t textFormat_ = 0;
    // Ranges set the same field on cell after cell; the last change is reused.
    std::optional<LastChange> last_;
};

} // namespace office::engine
