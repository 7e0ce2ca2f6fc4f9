#include "ValueText.h"

#include <charconv>
#include <cmath>

namespace rt::core {
namespace {

// GBK forms of the words the texts use.
constexpr std::string_view kTrue = "\xD5\xE6";   // 真
constexpr std::string_view kFalse = "\xBC\xD9";  // 假
constexpr std::string_view kYear = "\xC4\xEA";   // 年
constexpr std::string_view kMonth = "\xD4\xC2";  // 月
constexpr std::string_view kDay = "\xC8\xD5";    // 日
constexpr std::string_view kHour = "\xCA\xB1";   // 时
constexpr std::string_view kMinute = "\xB7\xD6"; // 分
constexpr std::string_view kSecond = "\xC3\xEB"; // 秒

// Far beyond any calendar date the platform accepts; keeps the arithmetic exact.
constexpr double kDateLimit = 1e8;

// std::to_chars gives printf's "%d", "%u" and "%.*g" without depending on the locale.
template <class T> void AppendNumber(std::string& out, T value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendGeneral(std::string& out, double value, int precision) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision).ptr;
    out.append(buffer, end);
}

struct CivilDate {
    int64_t year;
    int month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

} // namespace

std::string DateTimeText(double value) {
    if (!std::isfinite(value) || std::fabs(value) > kDateLimit)
        return {};
    // The whole part counts days either way from the epoch; the fraction is always the
    // time of day forward from midnight, also for dates before the epoch.
    double whole = std::trunc(value);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(value - whole) * 86400.0));
    auto days = static_cast<int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    constexpr int64_t kEpochToUnixDays = -25569; // 1899-12-30
    CivilDate date = CivilFromDays(days + kEpochToUnixDays);
    int hour = static_cast<int>(seconds / 3600);
    int minute = static_cast<int>(seconds / 60 % 60);
    int second = static_cast<int>(seconds % 60);

    std::string out;
    AppendNumber(out, date.year);
    out += kYear;
    AppendNumber(out, date.month);
    out += kMonth;
    AppendNumber(out, date.day);
    out += kDay;
    if (second || minute || hour) {
        AppendNumber(out, hour);
        out += kHour;
    }
    if (second || minute) {
        AppendNumber(out, minute);
        out += kMinute;
    }
    if (second) {
        AppendNumber(out, second);
        out += kSecond;
    }
    return out;
}

bool AppendScalarText(const Triplet& value, std::string& out) {
    switch (value.type) {
    case kTypeInteger:
        AppendNumber(out, value.asInt());
        return true;
    case kTypeShort:
        AppendNumber(out, static_cast<int>(static_cast<int16_t>(value.low())));
        return true;
    case kTypeByte:
        AppendNumber(out, static_cast<unsigned>(value.low() & 0xFF));
        return true;
    case kTypeLong:
        AppendNumber(out, value.asLong());
        return true;
    case kTypeFloat:
        AppendGeneral(out, value.asFloat(), 6);
        return true;
    case kTypeDouble:
        AppendGeneral(out, value.asDouble(), 13);
        return true;
    case kTypeBool:
        out += value.asBool() ? kTrue : kFalse;
        return true;
    case kTypeDateTime:
        out += DateTimeText(value.asDouble());
        return true;
    default:
        return false;
    }
}

} // namespace rt::core
