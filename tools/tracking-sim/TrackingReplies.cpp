/*
 * Builds the service's reply bodies from a tracking number: its first letter picks a behaviour and
 * a trace kind, and the sum of its bytes picks the company code and the minute of every trace
 * entry. The JSON is assembled by hand with JsonString, and both replies pass through EscapeReply
 * last, so every byte from 0x80 and each "%" reach the wire as %XX. QueryValue and
 * DecodeQueryValue pull the number and company code out of a raw query string.
 */
#include "TrackingReplies.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace tracking_sim {

namespace {

constexpr std::string_view kBadCompanyMessage = "查不到这个单号所属的快递公司";

// Joins literals, views and strings in one call, appending each part in order.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

// Sums the bytes as unsigned values; "AB" gives 65 + 66 = 131, which makes the company code sim1
// and the minute 131 % 60 = 11.
unsigned ByteSum(std::string_view text) {
    unsigned sum = 0;
    for (unsigned char c : text)
        sum += c;
    return sum;
}

// A JSON string literal; the quotes, backslash and control characters of a number are escaped.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

std::string TwoDigits(unsigned value) {
    char text[3];
    // The modulo keeps the output to two digits, which with the terminator fits the three-byte
    // buffer; 7 gives "07".
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

struct TraceEntry {
    std::string time;
    std::string context;
};

// The contexts of each kind's entries, newest first, after the "【CODE】" that starts each.
// The entries' times are fixed by their position (see TraceJson).
struct KindTrace {
    TraceKind kind;
    std::initializer_list<std::string_view> contexts;
};
// No kind lists more than three contexts, matching the three times that TraceJson indexes by
// position.
const KindTrace kKindTraces[] = {
    {TraceKind::Signed, {"快件已签收，签收人：本人 ", "快件已到达派送网点，正在派送", "快件已揽收"}},
    {TraceKind::Delivering,
     {"快件已到达【西湖营业部】，派件员【王师傅】正在派件", "快件离开【杭州转运中心】，已发往【西湖营业部】",
      "快件已揽收"}},
    {TraceKind::InTransit,
     {"快件离开【杭州转运中心】，已发往【上海转运中心】", "快件已到达【杭州转运中心】", "快件已揽收"}},
    {TraceKind::PickedUp, {"快件已揽收"}},
    {TraceKind::Returned, {"收件人拒收，快件已退回，签收人：寄件人", "快件已到达派送网点，正在派送", "快件已揽收"}},
};

std::string EntryJson(const TraceEntry& entry) {
    return Concat({"{\"ftime\":", JsonString(entry.time), ",\"context\":", JsonString(entry.context), "}"});
}

std::string TraceJson(std::string_view message, std::string_view code, std::string_view number, size_t padTo) {
    // Depends on the number alone, so the same number always gets the same times.
    std::string minute = TwoDigits(ByteSum(number) % 60);
    std::string company = Concat({"【", code, "】"});
    const std::string times[] = {Concat({"2026-12-01 08:", minute, ":00"}), Concat({"2026-11-30 21:", minute, ":00"}),
                                 Concat({"2026-11-30 09:", minute, ":00"})};
    const TraceKind kind = TraceKindOf(number);
    std::vector<TraceEntry> entries;
    // Each entry takes the time at its own index, so the first context gets the newest time.
    for (const KindTrace& trace : kKindTraces) {
        if (trace.kind != kind)
            continue;
        for (std::string_view context : trace.contexts)
            entries.push_back({times[entries.size()], Concat({company, context})});
    }
    // The signed-for entry names its number.
    if (kind == TraceKind::Signed)
        entries.front().context += number;
    // Serialises and escapes the current entries, so padding can rebuild the reply after
    // lengthening the last entry.
    auto build = [&] {
        std::string json = Concat({"{\"message\":", JsonString(message), ",\"number\":", JsonString(number),
                                   ",\"company\":", JsonString(code), ",\"entries\":["});
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                json += ',';
            json += EntryJson(entries[i]);
        }
        json += "]}";
        return EscapeReply(json);
    };
    std::string reply = build();
    // The size is measured after escaping; the padding digits are neither escaped nor
    // JSON-escaped, so adding the missing count makes the reply exactly padTo bytes. With padTo 0
    // nothing is padded.
    if (reply.size() < padTo) {
        // The padding is ASCII, so it adds to the wire size one byte per character.
        std::string& last = entries.back().context;
        size_t missing = padTo - reply.size();
        for (size_t i = 0; i < missing; ++i)
            last += static_cast<char>('0' + i % 10);
        reply = build();
    }
    return reply;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Behaviour BehaviourOf(std::string_view number) {
    // An empty number becomes '\0', which matches no case and so gives Normal.
    switch (number.empty() ? '\0' : number.front()) {
    case 'N':
        return Behaviour::NoCompany;
    case 'M':
        return Behaviour::BadCompany;
    case 'U':
        return Behaviour::UpperCaseOk;
    case 'D':
        return Behaviour::Delayed;
    case 'B':
        return Behaviour::Big;
    case 'C':
        return Behaviour::Dropped;
    case 'F':
        return Behaviour::FailsFirst;
    default:
        return Behaviour::Normal;
    }
}

TraceKind TraceKindOf(std::string_view number) {
    // An empty number gets the signed trace, like any unlisted letter.
    switch (number.empty() ? '\0' : number.front()) {
    case 'G':
        return TraceKind::Delivering;
    case 'T':
        return TraceKind::InTransit;
    case 'L':
        return TraceKind::PickedUp;
    case 'R':
        return TraceKind::Returned;
    default:
        return TraceKind::Signed;
    }
}

// The modulo gives one of the five codes sim0 to sim4.
std::string CompanyCode(std::string_view number) { return Concat({"sim", std::to_string(ByteSum(number) % 5)}); }

std::string RecognitionReply(std::string_view number) {
    std::string json = Concat({"{\"number\":", JsonString(number), ",\"candidates\":["});
    // An empty number or an "N" number gets an empty candidate list.
    if (!number.empty() && BehaviourOf(number) != Behaviour::NoCompany)
        json += Concat({"{\"comCode\":", JsonString(CompanyCode(number)), ",\"id\":\"\",\"rank\":1}"});
    json += "]}";
    return EscapeReply(json);
}

std::string TraceReply(std::string_view companyCode, std::string_view number) {
    Behaviour behaviour = BehaviourOf(number);
    // Without a company code or a number, or for an "M" number, the reply is the message with no
    // entries.
    if (companyCode.empty() || number.empty() || behaviour == Behaviour::BadCompany)
        return EscapeReply(
            Concat({"{\"message\":", JsonString(kBadCompanyMessage), ",\"number\":", JsonString(number), "}"}));
    std::string_view message = behaviour == Behaviour::UpperCaseOk ? "OK" : "ok";
    // Only "B" numbers are padded, to kBigReplySize bytes.
    return TraceJson(message, companyCode, number, behaviour == Behaviour::Big ? kBigReplySize : 0);
}

std::string DecodeQueryValue(std::string_view value) {
    std::string decoded;
    decoded.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        int high = -1, low = -1;
        // i + 2 < size requires both digits to be present: "%41" gives 'A', while a trailing "%4"
        // is copied literally.
        if (value[i] == '%' && i + 2 < value.size() && (high = HexDigit(value[i + 1])) >= 0 &&
            (low = HexDigit(value[i + 2])) >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

std::string QueryValue(std::string_view query, std::string_view key) {
    size_t pos = 0;
    // Walks the "&"-separated pairs, and the first pair whose name equals key wins; a pair without
    // "=" gives an empty value.
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view pair = query.substr(pos, end - pos);
        size_t equals = pair.find('=');
        if (pair.substr(0, equals) == key)
            return equals == std::string_view::npos ? std::string() : DecodeQueryValue(pair.substr(equals + 1));
        pos = end + 1;
    }
    return {};
}

std::string EscapeReply(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Each escaped byte takes three characters, so this is only a first guess at the size.
    escaped.reserve(text.size() + text.size() / 2);
    for (unsigned char c : text) {
        // "%" is escaped too, so a literal "%" in the text decodes back to itself instead of
        // starting an escape.
        if (c >= 0x80 || c == '%') {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

} // namespace tracking_sim
