/*
 * Sorts a courier trace description into a RowStatus by keyword. The built-in table seeds one
 * keyword list per status, each keyword lowered on entry. A user file of [status] sections can add
 * more keywords to those lists. To classify, the lowered description is tested against each list
 * in precedence order and the first hit wins. ToolStatusKeywords builds this table once per
 * process and reports the file lines it could not use on stderr.
 */
#include "StatusKeywords.h"

#include "runtime/Settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {
namespace {

using enum RowStatus;

// Words that courier traces use for each status, as the latest entry words them.
constexpr StatusKeyword kBuiltIn[] = {
    // 异常: returned, refused, held, damaged, lost, problem parcel, failed delivery.
    {Exception, "退回"},
    {Exception, "退件"},
    {Exception, "退货"},
    {Exception, "返回寄件人"},
    {Exception, "拒收"},
    {Exception, "拒签"},
    {Exception, "滞留"},
    {Exception, "破损"},
    {Exception, "丢失"},
    {Exception, "遗失"},
    {Exception, "问题件"},
    {Exception, "疑难件"},
    {Exception, "异常"},
    {Exception, "无法派送"},
    {Exception, "派送失败"},
    {Exception, "派送不成功"},
    {Exception, "投递失败"},
    {Exception, "未妥投"},
    {Exception, "签收失败"},
    {Exception, "未签收"},
    {Exception, "地址不详"},
    {Exception, "地址错误"},
    {Exception, "联系不上"},
    {Exception, "无人接听"},
    {Exception, "扣留"},
    {Exception, "拦截"},
    {Exception, "延误"},
    {Exception, "returned"},
    {Exception, "return to sender"},
    {Exception, "refused"},
    {Exception, "exception"},
    {Exception, "damaged"},
    {Exception, "lost"},
    {Exception, "held"},
    {Exception, "undeliverable"},
    {Exception, "undelivered"},
    {Exception, "delivery failed"},
    {Exception, "failed delivery"},
    {Exception, "delivery attempted"},
    // 已签收: signed for, delivered, left with someone or in a locker for the addressee.
    {Signed, "已签收"},
    {Signed, "签收人"},
    {Signed, "本人签收"},
    {Signed, "他人签收"},
    {Signed, "代签收"},
    {Signed, "代收"},
    {Signed, "已妥投"},
    {Signed, "妥投"},
    {Signed, "已送达"},
    {Signed, "投递成功"},
    {Signed, "快递柜"},
    {Signed, "智能柜"},
    {Signed, "自提柜"},
    {Signed, "驿站"},
    {Signed, "已取出"},
    {Signed, "delivered"},
    {Signed, "signed"},
    // 派送中: out for delivery.
    {Delivering, "派送中"},
    {Delivering, "正在派送"},
    {Delivering, "派件中"},
    {Delivering, "正在派件"},
    {Delivering, "安排派送"},
    {Delivering, "开始派送"},
    {Delivering, "派件员"},
    {Delivering, "派送员"},
    {Delivering, "投递员"},
    {Delivering, "正在投递"},
    {Delivering, "准备派送"},
    {Delivering, "派送途中"},
    {Delivering, "out for delivery"},
    {Delivering, "with courier"},
    // 运输中: arrived at, left, in transit, at a sorting centre.
    {InTransit, "到达"},
    {InTransit, "已到"},
    {InTransit, "发往"},
    {InTransit, "离开"},
    {InTransit, "已发出"},
    {InTransit, "运输中"},
    {InTransit, "在途"},
    {InTransit, "转运"},
    {InTransit, "中转"},
    {InTransit, "分拣"},
    {InTransit, "装车"},
    {InTransit, "卸车"},
    {InTransit, "到件"},
    {InTransit, "发件"},
    {InTransit, "航班"},
    {InTransit, "进港"},
    {InTransit, "出港"},
    {InTransit, "in transit"},
    {InTransit, "arrived"},
    {InTransit, "departed"},
    {InTransit, "sorting"},
    // 已揽收: only the pick-up is recorded.
    {PickedUp, "揽收"},
    {PickedUp, "揽件"},
    {PickedUp, "已收件"},
    {PickedUp, "收件员"},
    {PickedUp, "收寄"},
    {PickedUp, "已取件"},
    {PickedUp, "上门取件"},
    {PickedUp, "picked up"},
    {PickedUp, "accepted"},
};

// From the most specific status to the least.
constexpr RowStatus kPrecedence[] = {Exception, Signed, Delivering, InTransit, PickedUp};

// Only ASCII letters count; the bytes of a multibyte UTF-8 character are all 0x80 or above, so
// they never do.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Lowers ASCII A–Z only and leaves UTF-8 multibyte bytes untouched. Keywords and descriptions both
// pass through here, so matching ignores ASCII case while Chinese keywords compare byte for byte.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// A keyword that starts or ends with an ASCII letter must meet a non-letter or the text's edge on
// that side. For example, "held" is not found in "withheld", because the 't' before it is a
// letter. Chinese keywords match anywhere. Each later occurrence is tried from at + 1, so a
// rejected hit does not hide a bounded one after it. The keyword must be non-empty for front() and
// back(); add guarantees that.
bool Contains(std::string_view text, std::string_view keyword) {
    const bool letterStart = IsAsciiLetter(keyword.front());
    const bool letterEnd = IsAsciiLetter(keyword.back());
    for (size_t at = text.find(keyword); at != std::string_view::npos; at = text.find(keyword, at + 1)) {
        size_t end = at + keyword.size();
        bool boundedLeft = !letterStart || at == 0 || !IsAsciiLetter(text[at - 1]);
        bool boundedRight = !letterEnd || end == text.size() || !IsAsciiLetter(text[end]);
        if (boundedLeft && boundedRight)
            return true;
    }
    return false;
}

// Returns an empty view for a blank or all-whitespace line; otherwise strips both ends, so a
// trailing '\r' from CRLF files goes too.
std::string_view Trimmed(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    size_t first = line.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

// Only the statuses in kPrecedence can be named by text. Any other status is refused both as a
// keyword's status and as a file section.
bool ClassifiedFromText(RowStatus status) {
    for (RowStatus s : kPrecedence)
        if (s == status)
            return true;
    return false;
}

} // namespace

StatusKeywords::StatusKeywords() {
    for (const StatusKeyword& row : kBuiltIn)
        add(row.status, row.keyword);
}

// Empty keywords and statuses that text cannot name are dropped without notice. Duplicates are
// appended as they come; keywords_ is indexed by the status value.
void StatusKeywords::add(RowStatus status, std::string_view keywordUtf8) {
    if (keywordUtf8.empty() || !ClassifiedFromText(status))
        return;
    keywords_[static_cast<size_t>(status)].push_back(Lowered(keywordUtf8));
}

// Returns the 1-based numbers of the lines it could not use: an unknown or unusable section
// header, and every keyword line before a valid header or under an invalid one. Blank lines and
// lines starting with '#' are skipped without being reported.
std::vector<int32_t> StatusKeywords::addFile(std::string_view textUtf8) {
    // Without this, a UTF-8 byte-order mark would sit before the first header's '[' and that
    // header would not be recognised.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (textUtf8.starts_with(kByteOrderMark))
        textUtf8.remove_prefix(kByteOrderMark.size());
    std::vector<int32_t> unused;
    std::optional<RowStatus> section;
    bool sectionValid = false;
    int32_t number = 0;
    while (!textUtf8.empty()) {
        // Counts every line, blank and comment lines included, so the reported numbers match the
        // file's own lines.
        ++number;
        size_t end = textUtf8.find('\n');
        std::string_view line = Trimmed(textUtf8.substr(0, end));
        // A last line with no '\n' takes the rest of the text, which ends the loop.
        textUtf8.remove_prefix(end == std::string_view::npos ? textUtf8.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The name inside the brackets is trimmed, so "[ 异常 ]" names the same section as
            // "[异常]".
            section = StatusNamed(Trimmed(line.substr(1, line.size() - 2)));
            sectionValid = section && ClassifiedFromText(*section);
            if (!sectionValid)
                unused.push_back(number);
            continue;
        }
        if (!sectionValid) {
            unused.push_back(number);
            continue;
        }
        add(*section, line);
    }
    return unused;
}

// Statuses are tried in precedence order, not in the order keywords were added. For example, a
// description containing both "到达" and "退回" is Exception. A description that matches nothing, an
// empty one included, counts as InTransit.
RowStatus StatusKeywords::classify(std::string_view descriptionUtf8) const {
    std::string description = Lowered(descriptionUtf8);
    for (RowStatus status : kPrecedence)
        for (const std::string& keyword : keywords_[static_cast<size_t>(status)])
            if (Contains(description, keyword))
                return status;
    return InTransit;
}

std::string StatusKeywordFilePath() { return rt::UserConfigFolder() + "/status-keywords.txt"; }

// Built once on first use. A missing or unreadable file leaves only the built-in keywords, and
// later edits to the file are not read again in this process. The file is read in binary mode so
// that its bytes reach addFile as they are.
const StatusKeywords& ToolStatusKeywords() {
    static const StatusKeywords table = [] {
        StatusKeywords keywords;
        const std::string path = StatusKeywordFilePath();
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return keywords;
        std::stringstream text;
        text << file.rdbuf();
        for (int32_t line : keywords.addFile(text.str()))
            std::fprintf(stderr, "parcelq: %s:%d: not a keyword of a status, ignored\n", path.c_str(), line);
        return keywords;
    }();
    return table;
}

} // namespace app
