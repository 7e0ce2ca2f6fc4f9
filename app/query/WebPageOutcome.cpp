/*
 * Turns the internet functions' error codes and a raw response header block into the parts of an
 * outcome: the failure kind, a text the user reads, the status code and the Retry-After delay. The
 * header readers walk the block's "\r\n"-separated lines. A Retry-After given as a date goes
 * through a strict IMF-fixdate reader that yields a UTC time, which is measured against the
 * caller's `now`. Nothing is kept between calls.
 */
#include "WebPageOutcome.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace app {

namespace {

// Error codes of the internet functions that say more than "it failed".
constexpr uint32_t kErrorTimeout = 12002;
// Only these codes change the kind FailureForError answers; the other codes in kErrorTexts get a
// text only.
constexpr uint32_t kErrorNameNotResolved = 12007;
constexpr uint32_t kErrorCancelled = 12017;
constexpr uint32_t kErrorCannotConnect = 12029;

struct ErrorText {
    uint32_t code;
    const char* text;
};

// Every code the platform's internet functions set, in words a user reads.
constexpr ErrorText kErrorTexts[] = {
    {12002, "操作超时"},
    {12004, "网络组件内部出错"},
    {12005, "网址无效"},
    {12007, "无法解析服务器的名称"},
    {12017, "操作已取消"},
    {12018, "网络句柄类型不对"},
    {12019, "网络句柄状态不对"},
    {12029, "无法与服务器建立连接"},
    {12031, "与服务器的连接被重置"},
    {12045, "服务器证书无效"},
    {12150, "回应中没有所要的标头"},
    {12152, "服务器的回应无效"},
    {12156, "重定向失败"},
    {12157, "安全通道错误"},
    {122, "缓冲区太小"},
    {87, "参数无效"},
    {50, "不支持这个操作"},
    {8, "内存不足"},
    {6, "句柄已关闭"},
};

// Each byte is compared as unsigned char, so bytes above 127 stay in the range tolower accepts.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A trailing '\r' is stripped as well, since a line may keep it when the block ends without a full
// "\r\n".
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), the form servers send.
bool ParseHttpDate(std::string_view text, std::time_t& when) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char day[4] = {}, month[4] = {}, zone[4] = {};
    int date = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::string copy(text);
    // Each %3s reads at most three characters into a four-byte array. "Sun, 06 Nov 1994 08:49:37
    // GMT" gives "Sun", 6, "Nov", 1994, 8:49:37 and "GMT". The weekday is read but never checked
    // against the date.
    if (std::sscanf(copy.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", day, &date, month, &year, &hour, &minute, &second,
                    zone) != 8 ||
        std::strcmp(zone, "GMT") != 0)
        return false;
    auto found = std::find_if(std::begin(kMonths), std::end(kMonths),
                              [&](const char* name) { return std::strcmp(name, month) == 0; });
    // A second of 60 is let through for a leap second.
    if (found == std::end(kMonths) || date < 1 || date > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = static_cast<int>(found - std::begin(kMonths));
    parts.tm_mday = date;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC and returns -1 when they cannot be represented.
    when = ::timegm(&parts);
    return when != static_cast<std::time_t>(-1);
}

} // namespace

// With 12029, a failure while reading gives Cut, and one before the reply gives Connect. Timeout
// and cancellation keep their own kind in both cases.
WebPageFailure FailureForError(uint32_t errorCode, bool reading) {
    switch (errorCode) {
    case kErrorTimeout:
        return WebPageFailure::Timeout;
    case kErrorCancelled:
        return WebPageFailure::Stopped;
    case kErrorNameNotResolved:
    case kErrorCannotConnect:
        return reading ? WebPageFailure::Cut : WebPageFailure::Connect;
    default:
        return reading ? WebPageFailure::Cut : WebPageFailure::Other;
    }
}

std::string ErrorDetail(uint32_t errorCode) {
    auto found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                              [&](const ErrorText& entry) { return entry.code == errorCode; });
    // An unknown code gets the general text, and the code is always appended, as in "网络请求出错
    // (99999)".
    std::string text = found != std::end(kErrorTexts) ? found->text : "网络请求出错";
    return text + " (" + std::to_string(errorCode) + ")";
}

int32_t StatusOfHeaders(std::string_view headers) {
    // "HTTP/1.1 503 Service Unavailable"
    if (headers.substr(0, 5) != "HTTP/")
        return 0;
    size_t space = headers.find(' ');
    size_t lineEnd = headers.find("\r\n");
    // With no "\r\n" at all, lineEnd is npos, so a block of one line is still read.
    if (space == std::string_view::npos || space > lineEnd)
        return 0;
    std::string_view code = headers.substr(space + 1, 3);
    int32_t status = 0;
    auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), status);
    // Exactly three digits are required. For "HTTP/1.1 503 Service Unavailable" the space is at 8
    // and the status is 503; "HTTP/1.1 20" gives 0.
    return error == std::errc() && end == code.data() + 3 ? status : 0;
}

int32_t RetryAfterOfHeaders(std::string_view headers, std::time_t now) {
    for (size_t pos = 0; pos < headers.size();) {
        size_t end = headers.find("\r\n", pos);
        std::string_view line = headers.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? headers.size() : end + 2;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, colon)), "Retry-After"))
            continue;
        std::string_view value = Trim(line.substr(colon + 1));
        if (value.empty())
            return -1;
        // A sign is not a digit, so "-5" goes to the date reader, fails there and gives -1.
        if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
            int64_t seconds = 0;
            auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error == std::errc::result_out_of_range)
                return INT32_MAX;
            // "3000000000" fits int64 and is cut to INT32_MAX; a digit string past int64 also
            // gives INT32_MAX.
            return static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
        }
        std::time_t when = 0;
        if (!ParseHttpDate(value, when))
            return -1;
        // A date 90 seconds after `now` gives 90, and any past date gives 0.
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(when) - now, 0, INT32_MAX));
    }
    return -1;
}

} // namespace app
