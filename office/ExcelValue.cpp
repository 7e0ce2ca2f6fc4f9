/*
 * Converts property values between the runtime's form (a raw word or GBK bytes, chosen by an
 * ExcelKind) and the engine's UTF-8 texts and numbers, and renders cell values as text. Writes
 * pass through FromUnit and reads through ToUnit. GBK-to-UTF-8 conversion skips the converter for
 * pure ASCII and otherwise consults a per-thread ring of the eight latest results.
 */
#include "office/ExcelValue.h"

#include "runtime/Gbk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace office {
namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text that reads as a number, as automation reads one: spaces around it allowed.
std::optional<double> ParseNumber(std::string_view text) {
    // Only the space character is trimmed, and one leading plus is dropped because from_chars
    // rejects it. Example: "  +12.5 " gives 12.5, while "12 kg", "inf" and "1e400" give nothing
    // (trailing text, not finite, out of range).
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "true" and "false" in any letter case give 1 and 0 before parsing, so a "TRUE" answer read as an
// Integer property becomes 1.
std::optional<double> NumberOf(const engine::PropertyValue& value) {
    if (const std::string* text = engine::AsText(value)) {
        if (EqualsIgnoringCase(*text, "true"))
            return 1;
        if (EqualsIgnoringCase(*text, "false"))
            return 0;
        return ParseNumber(*text);
    }
    return engine::AsNumber(value);
}

// Serial days count from 1899-12-30 and the fraction is the time of day. Example: 45293.4375 is
// 2024/1/2, and 0.4375 * 86400 = 37800 s, giving "2024/1/2 10:30:00"; a whole serial prints the
// date alone.
std::string DateText(double serial) {
    using namespace std::chrono;
    double day = std::floor(serial);
    auto seconds = static_cast<int64_t>(std::llround((serial - day) * 86400));
    // A fraction that rounds to a full day, such as 0.9999999, becomes midnight of the next day
    // rather than 24:00:00.
    if (seconds == 86400) {
        day += 1;
        seconds = 0;
    }
    year_month_day date{sys_days(1899y / December / 30) + days(static_cast<int64_t>(day))};
    char buffer[48];
    int n = std::snprintf(buffer, sizeof buffer, "%d/%u/%u", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    if (seconds != 0)
        std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), " %d:%02d:%02d",
                      static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
    return buffer;
}

std::string TextOf(const engine::PropertyValue& value) {
    if (const std::string* text = engine::AsText(value))
        return *text;
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "True" : "False";
    if (const int32_t* integer = std::get_if<int32_t>(&value))
        return std::to_string(*integer);
    return NumberText(std::get<double>(value));
}

// GBK to UTF-8 conversions of the last few distinct texts, per thread (the
// converters are per thread too).
class RecentConversions {
public:
    // Lookup is linear; a miss overwrites the slot at next_, oldest first, and a hit does not
    // refresh a slot. The returned reference lasts only until a later miss reuses that slot, so
    // Utf8Of copies it out.
    const std::string& convert(std::string_view gbk) {
        for (const Entry& entry : entries_)
            if (entry.used && entry.gbk == gbk)
                return entry.utf8;
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        entry.gbk.assign(gbk);
        entry.utf8 = rt::GbkToUtf8(gbk);
        entry.used = true;
        return entry.utf8;
    }

private:
    struct Entry {
        std::string gbk;
        std::string utf8;
        bool used = false;
    };
    std::array<Entry, 8> entries_;
    size_t next_ = 0;
};

RecentConversions& RecentUtf8Conversions() {
    thread_local RecentConversions recent;
    return recent;
}

} // namespace

// Integer and Bool use only the low 32 bits of the word, while Number reinterprets all 64 bits.
// Under BoolForm::SmallInteger a flag arrives as int32_t 0 or 1, not as bool.
engine::PropertyValue FromUnit(const rt::PropertyValue& value, ExcelKind kind, BoolForm form) {
    switch (kind) {
    case ExcelKind::Integer:
        return static_cast<int32_t>(static_cast<uint32_t>(value.word));
    case ExcelKind::Number:
        return std::bit_cast<double>(value.word);
    case ExcelKind::Bool: {
        bool flag = static_cast<uint32_t>(value.word) != 0;
        if (form == BoolForm::SmallInteger)
            return int32_t(flag ? 1 : 0);
        return flag;
    }
    case ExcelKind::Text:
        return ToUtf8(value.bytes);
    }
    return int32_t(0);
}

// Text kinds render any value through TextOf; other kinds need NumberOf to yield a number, else
// out stays default-constructed.
rt::PropertyValue ToUnit(const engine::PropertyValue& value, ExcelKind kind) {
    rt::PropertyValue out;
    if (kind == ExcelKind::Text) {
        out.bytes = ToGbk(TextOf(value));
        return out;
    }
    std::optional<double> number = NumberOf(value);
    if (!number)
        return out;
    switch (kind) {
    // A magnitude above INT32_MAX leaves the word untouched; 2.5 stores 2 and 3.5 stores 4.
    case ExcelKind::Integer:
        // Automation rounds half to even; nearbyint does in the default rounding mode.
        if (std::abs(*number) <= std::numeric_limits<int32_t>::max())
            out.word = static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(*number)));
        break;
    case ExcelKind::Number:
        out.word = std::bit_cast<uint64_t>(*number);
        break;
    case ExcelKind::Bool:
        out.word = *number != 0 ? 1 : 0;
        break;
    case ExcelKind::Text:
        break;
    }
    return out;
}

rt::PropertyValue NoValue() { return {}; }

std::string CellValueText(const engine::CellValue& value) {
    switch (value.kind) {
    case engine::ValueKind::Empty:
        return {};
    case engine::ValueKind::Text:
        return value.text;
    case engine::ValueKind::Number:
        return NumberText(value.number);
    case engine::ValueKind::Bool:
        return value.flag ? "True" : "False";
    case engine::ValueKind::Date:
        return DateText(value.number);
    }
    return {};
}

// %.15G keeps 15 significant digits without trailing zeros: 0.1 + 0.2 prints "0.3" and 1e20 prints
// "1E+20".
std::string NumberText(double number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15G", number);
    return buffer;
}

std::string ToUtf8(std::string_view gbk) {
    std::string buffer;
    return std::string(Utf8Of(gbk, buffer));
}

// The view points into gbk itself for ASCII and into buffer otherwise, so whichever it came from
// must outlive its use.
std::string_view Utf8Of(std::string_view gbk, std::string& buffer) {
    if (IsAscii(gbk))
        return gbk;
    buffer = RecentUtf8Conversions().convert(gbk);
    return buffer;
}

std::string ToGbk(std::string_view utf8) { return IsAscii(utf8) ? std::string(utf8) : rt::Utf8ToGbk(utf8); }

} // namespace office
