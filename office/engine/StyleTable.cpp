/*
 * Keeps each distinct cell style once and hands out 16-bit numbers for it, with font names and
 * number formats interned the same way in two NameTables that styles refer to by number. A change
 * arrives through withField, which copies an existing style, lets apply check and set one field,
 * and interns the result, so cells that end up with the same look share one number. The
 * constructor seeds fixed entries: number format 0 is General (isGeneralFormat relies on it),
 * format 1 is the text format, font 0 is the default font and style 0 is the default look. field
 * reads one field back out as a PropertyValue.
 */
#include "StyleTable.h"

#include "office/engine/NumberFormat.h"
#include "office/engine/Utf8.h"

#include <algorithm>
#include <limits>

namespace office::engine {
namespace {

// Ids are uint16_t and each new id equals the current count, so refusing at 65,535 entries keeps
// every id, 0 through 65,534, inside the type.
constexpr size_t kMaxEntries = std::numeric_limits<uint16_t>::max();
constexpr size_t kMaxFontNameLength = 31;
constexpr size_t kMaxNumberFormatLength = 255;
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 409;

// True when value equals one of the listed enumerators, so apply casts an integer to an enum only
// after it has matched a declared member.
template <class Enum, size_t N> bool IsOneOf(int32_t value, const Enum (&allowed)[N]) {
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [value](Enum e) { return static_cast<int32_t>(e) == value; });
}

constexpr HAlign kHAligns[] = {HAlign::General,
                               HAlign::Left,
                               HAlign::Center,
                               HAlign::Right,
                               HAlign::Fill,
                               HAlign::Justify,
                               HAlign::CenterAcrossSelection,
                               HAlign::Distributed};
constexpr VAlign kVAligns[] = {VAlign::Top, VAlign::Center, VAlign::Bottom, VAlign::Justify, VAlign::Distributed};
constexpr Underline kUnderlines[] = {Underline::None, Underline::Single, Underline::Double, Underline::SingleAccounting,
                                     Underline::DoubleAccounting};
constexpr ReadingOrder kReadingOrders[] = {ReadingOrder::Context, ReadingOrder::LeftToRight, ReadingOrder::RightToLeft};

// Builds the error text used by every check in apply, prefixed with the field's name.
Status Invalid(StyleField field, const std::string& why) {
    return Status::Error(std::string("cannot set the ") + StyleFieldName(field) + ": " + why);
}

} // namespace

// A name seen before gets its old number back; a new one is appended and numbered by its position,
// so numbers count up from 0 in order of first use and never change.
Result<uint16_t> StyleTable::NameTable::intern(std::string_view name) {
    auto found = ids_.find(std::string(name));
    if (found != ids_.end())
        return found->second;
    if (names_.size() >= kMaxEntries)
        return Status::Error("too many different font names or number formats in one workbook");
    auto id = static_cast<uint16_t>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(names_.back(), id);
    return id;
}

// Folds each field into a 64-bit value by xor, then multiply. The font size is hashed in quarter
// points and truncated, so 11 and 11.2 (44 and 44.8, both 44) share a hash value. The nine flags
// are packed one bit each into a single word.
size_t StyleTable::StyleHash::operator()(const CellStyle& s) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(s.fontName);
    mix(s.numberFormat);
    mix(static_cast<uint64_t>(s.fontSize * 4));
    mix(static_cast<uint32_t>(s.fontColor));
    mix(static_cast<uint32_t>(s.underline));
    mix(static_cast<uint32_t>(s.horizontal));
    mix(static_cast<uint32_t>(s.vertical));
    mix(static_cast<uint32_t>(s.readingOrder));
    mix(s.indent);
    mix((s.addIndent << 0) | (s.bold << 1) | (s.italic << 2) | (s.strikethrough << 3) | (s.shadow << 4) |
        (s.subscript << 5) | (s.superscript << 6) | (s.wrap << 7) | (s.shrink << 8));
    return static_cast<size_t>(h);
}

// Order matters: the first number format interned gets number 0, which isGeneralFormat treats as
// General, and textFormat_ records the number the text format receives next.
StyleTable::StyleTable(std::string_view defaultFont, double defaultFontSize) {
    // The first entries cannot fail: both tables are empty.
    (void)numberFormats_.intern(kGeneralFormat);
    textFormat_ = *numberFormats_.intern(kTextFormat);
    (void)fontNames_.intern(defaultFont);
    // Style 0 is a default-constructed CellStyle carrying the workbook's font size.
    CellStyle base;
    base.fontSize = static_cast<float>(defaultFontSize);
    (void)intern(base);
}

// Works like NameTable::intern: a lookup by value in ids_, otherwise a new number equal to the
// count, refused once 65,535 styles exist.
Result<uint16_t> StyleTable::intern(const CellStyle& style) {
    auto found = ids_.find(style);
    if (found != ids_.end())
        return found->second;
    if (styles_.size() >= kMaxEntries)
        return Status::Error("too many different cell styles in one workbook");
    auto id = static_cast<uint16_t>(styles_.size());
    styles_.push_back(style);
    ids_.emplace(style, id);
    return id;
}

// A repeat of the previous request, with the same source style, field and value, is answered from
// last_ without copying or hashing a style. A failed apply or intern leaves last_ untouched, so
// errors are never cached. Example: setting bold on three cells of style 4 copies and interns
// once, then hits the cache twice.
Result<uint16_t> StyleTable::withField(uint16_t from, StyleField field, const PropertyValue& value) {
    if (last_ && last_->from == from && last_->field == field && last_->value == value)
        return last_->to;
    // from must be an existing style number, because styles_ is indexed without a check.
    CellStyle style = styles_[from];
    Status applied = apply(style, field, value);
    if (!applied)
        return applied;
    auto id = intern(style);
    if (id)
        last_ = LastChange{from, field, value, *id};
    return id;
}

// Text fields need a text value and every other field a numeric one. integer and flag are read up
// front for the cases that use them. Each case checks before it writes, so a refused value leaves
// s unchanged.
Status StyleTable::apply(CellStyle& s, StyleField field, const PropertyValue& value) {
    const std::string* text = AsText(value);
    auto integer = AsInteger(value);
    auto flag = AsBool(value);
    bool wantsText = field == StyleField::NumberFormat || field == StyleField::FontName;
    if (wantsText ? !text : !AsNumber(value))
        return Invalid(field, "wrong kind of value");

    switch (field) {
    case StyleField::NumberFormat: {
        // The format is repaired to valid UTF-8 and normalized before it is measured and interned,
        // so spellings that normalize alike share one number.
        std::string format = NormalizeNumberFormat(SanitizeUtf8(*text));
        if (Utf16Length(format) > kMaxNumberFormatLength)
            return Invalid(field, "longer than 255 characters");
        auto id = numberFormats_.intern(format);
        if (!id)
            return id.status();
        s.numberFormat = *id;
        return Status::Ok();
    }
    case StyleField::FontName: {
        std::string name = SanitizeUtf8(*text);
        // Lengths are counted in UTF-16 units, so a character beyond U+FFFF counts twice toward
        // the 31.
        if (name.empty() || Utf16Length(name) > kMaxFontNameLength)
            return Invalid(field, "a font name has 1 to 31 characters");
        auto id = fontNames_.intern(name);
        if (!id)
            return id.status();
        s.fontName = *id;
        return Status::Ok();
    }
    case StyleField::FontSize: {
        double size = *AsNumber(value);
        // Written as a negated range test so that a NaN size, which fails every comparison, is
        // refused too.
        if (!(size >= kMinFontSize && size <= kMaxFontSize))
            return Invalid(field, "a font size lies between 1 and 409");
        s.fontSize = static_cast<float>(size);
        return Status::Ok();
    }
    case StyleField::FontColor:
        // Only integers that fit in 24 bits, 0 through 0xFFFFFF, pass.
        if (!integer || *integer < 0 || *integer > 0xFFFFFF)
            return Invalid(field, "not a colour");
        s.fontColor = *integer;
        return Status::Ok();
    case StyleField::Bold:
        s.bold = *flag;
        return Status::Ok();
    case StyleField::Italic:
        s.italic = *flag;
        return Status::Ok();
    case StyleField::Strikethrough:
        s.strikethrough = *flag;
        return Status::Ok();
    case StyleField::Shadow:
        s.shadow = *flag;
        return Status::Ok();
    case StyleField::Subscript:
        // A character is either raised or lowered: setting one clears the other.
        s.subscript = *flag;
        // Example: with superscript on, setting Subscript true turns superscript off; setting
        // Subscript false leaves superscript as it was.
        s.superscript = s.superscript && !*flag;
        return Status::Ok();
    case StyleField::Superscript:
        s.superscript = *flag;
        s.subscript = s.subscript && !*flag;
        return Status::Ok();
    case StyleField::Underline:
        if (!integer || !IsOneOf(*integer, kUnderlines))
            return Invalid(field, "not an underline style");
        s.underline = static_cast<Underline>(*integer);
        return Status::Ok();
    case StyleField::Horizontal:
        if (!integer || !IsOneOf(*integer, kHAligns))
            return Invalid(field, "not a horizontal alignment");
        s.horizontal = static_cast<HAlign>(*integer);
        return Status::Ok();
    case StyleField::Vertical:
        if (!integer || !IsOneOf(*integer, kVAligns))
            return Invalid(field, "not a vertical alignment");
        s.vertical = static_cast<VAlign>(*integer);
        return Status::Ok();
    case StyleField::ReadingOrder:
        if (!integer || !IsOneOf(*integer, kReadingOrders))
            return Invalid(field, "not a reading order");
        s.readingOrder = static_cast<ReadingOrder>(*integer);
        return Status::Ok();
    case StyleField::Indent:
        // Example: indent 2 on a General style gives indent 2 with Left alignment; indent 0 leaves
        // the alignment alone.
        if (!integer || *integer < 0 || *integer > kMaxIndent)
            return Invalid(field, "an indent level lies between 0 and 15");
        s.indent = static_cast<uint8_t>(*integer);
        // An indent shows only in left-aligned text; the spreadsheet aligns
        // General cells to the left when they are indented.
        if (s.indent > 0 && s.horizontal == HAlign::General)
            s.horizontal = HAlign::Left;
        return Status::Ok();
    case StyleField::AddIndent:
        s.addIndent = *flag;
        return Status::Ok();
    case StyleField::WrapText:
        s.wrap = *flag;
        return Status::Ok();
    case StyleField::ShrinkToFit:
        s.shrink = *flag;
        return Status::Ok();
    }
    // Reached only for a StyleField value that no case above handles.
    return Invalid(field, "unknown field");
}

// Font name and number format are looked up in their tables; enums and the indent come back as
// int32_t, flags as bool.
PropertyValue StyleTable::field(uint16_t id, StyleField field) const {
    const CellStyle& s = styles_[id];
    switch (field) {
    case StyleField::NumberFormat:
        return numberFormats_[s.numberFormat];
    case StyleField::FontName:
        return fontNames_[s.fontName];
    case StyleField::FontSize:
        return static_cast<double>(s.fontSize);
    case StyleField::FontColor:
        // The automatic colour reads back as 0.
        return s.fontColor == kAutomaticColor ? 0 : s.fontColor;
    case StyleField::Bold:
        return s.bold;
    case StyleField::Italic:
        return s.italic;
    case StyleField::Strikethrough:
        return s.strikethrough;
    case StyleField::Shadow:
        return s.shadow;
    case StyleField::Subscript:
        return s.subscript;
    case StyleField::Superscript:
        return s.superscript;
    case StyleField::Underline:
        return static_cast<int32_t>(s.underline);
    case StyleField::Horizontal:
        return static_cast<int32_t>(s.horizontal);
    case StyleField::Vertical:
        return static_cast<int32_t>(s.vertical);
    case StyleField::ReadingOrder:
        return static_cast<int32_t>(s.readingOrder);
    case StyleField::Indent:
        return static_cast<int32_t>(s.indent);
    case StyleField::AddIndent:
        return s.addIndent;
    case StyleField::WrapText:
        return s.wrap;
    case StyleField::ShrinkToFit:
        return s.shrink;
    }
    return false;
}

} // namespace office::engine
