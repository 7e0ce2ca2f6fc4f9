#include "StatusKeywords.h"

#include "app/numbers/Utf8Bytes.h"

#include "runtime/Settings.h"
#include "runtime/commands/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

namespace app {
namespace {

using enum RowStatus;

// Words that courier traces use for each status, as the latest entry words them. A row
// with "…" holds words that must come in that order within one clause, with a few words
// between (see StatusKeywords.h): "正在…派件" is found in "正在为您派件".
constexpr StatusKeyword kBuiltIn[] = {
    // 异常: returned, refused, held, damaged, lost, problem parcel, failed delivery.
    {Exception, "退回"},
    {Exception, "退件"},
    {Exception, "退货"},
    {Exception, "返回寄件人"},
    {Exception, "拒收"},
    {Exception, "拒签"},
    {Exception, "拒绝"},
    {Exception, "滞留"},
    {Exception, "留仓"},
    {Exception, "破损"},
    {Exception, "损坏"},
    {Exception, "丢失"},
    {Exception, "遗失"},
    {Exception, "问题件"},
    {Exception, "疑难件"},
    {Exception, "异常"},
    {Exception, "无法派送"},
    {Exception, "无法投递"},
    {Exception, "无法联系"},
    {Exception, "联系不上"},
    {Exception, "联系不到"},
    {Exception, "无人接听"},
    {Exception, "派送失败"},
    {Exception, "派送不成功"},
    {Exception, "投递失败"},
    {Exception, "未妥投"},
    {Exception, "签收失败"},
    {Exception, "未签收"},
    {Exception, "未成功"},
    {Exception, "未能…派送"},
    {Exception, "未能…投递"},
    {Exception, "派送…失败"},
    {Exception, "投递…失败"},
    {Exception, "地址不详"},
    {Exception, "地址错误"},
    {Exception, "地址有误"},
    {Exception, "超区"},
    {Exception, "超出…范围"},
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
    {Exception, "unable…deliver"},
    // 已签收: signed for, delivered, left with someone or in a locker for the addressee.
    {Signed, "已签收"},
    {Signed, "签收人"},
    {Signed, "本人签收"},
    {Signed, "他人签收"},
    {Signed, "代签收"},
    {Signed, "签收成功"},
    {Signed, "已为…签收"},
    {Signed, "已由…签收"},
    {Signed, "已被…签收"},
    {Signed, "代收"},
    {Signed, "已妥投"},
    {Signed, "妥投"},
    {Signed, "已送达"},
    {Signed, "派送成功"},
    {Signed, "投递成功"},
    {Signed, "快递柜"},
    {Signed, "智能柜"},
    {Signed, "自提柜"},
    {Signed, "丰巢"},
    {Signed, "驿站"},
    {Signed, "快递超市"},
    {Signed, "凭取件码"},
    {Signed, "凭…取件"},
    {Signed, "已取出"},
    {Signed, "delivered"},
    {Signed, "signed"},
    // 派送中: out for delivery.
    {Delivering, "派送中"},
    {Delivering, "正在派送"},
    {Delivering, "派件中"},
    {Delivering, "正在派件"},
    {Delivering, "正在…派件"},
    {Delivering, "正在…派送"},
    {Delivering, "正在…投递"},
    {Delivering, "正在…配送"},
    {Delivering, "安排派送"},
    {Delivering, "安排…派送"},
    {Delivering, "安排…派件"},
    {Delivering, "安排…投递"},
    {Delivering, "开始派送"},
    {Delivering, "开始派件"},
    {Delivering, "开始配送"},
    {Delivering, "即将派送"},
    {Delivering, "派件员"},
    {Delivering, "派送员"},
    {Delivering, "投递员"},
    {Delivering, "配送员"},
    {Delivering, "正在投递"},
    {Delivering, "准备派送"},
    {Delivering, "派送途中"},
    {Delivering, "配送中"},
    {Delivering, "配送途中"},
    {Delivering, "out for delivery"},
    {Delivering, "on vehicle for delivery"},
    {Delivering, "with…courier"},
    // 运输中: arrived at, left, in transit, at a sorting centre.
    {InTransit, "到达"},
    {InTransit, "抵达"},
    {InTransit, "已到"},
    {InTransit, "发往"},
    {InTransit, "离开"},
    {InTransit, "已发出"},
    {InTransit, "发车"},
    {InTransit, "运输"},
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
    {InTransit, "清关"},
    {InTransit, "in transit"},
    {InTransit, "arrived"},
    {InTransit, "departed"},
    {InTransit, "sorting"},
    {InTransit, "processed"},
    // 已揽收: only the pick-up is recorded.
    {PickedUp, "揽收"},
    {PickedUp, "揽件"},
    {PickedUp, "已收件"},
    {PickedUp, "已…收件"},
    {PickedUp, "收件员"},
    {PickedUp, "收寄"},
    {PickedUp, "交寄"},
    {PickedUp, "已收取"},
    {PickedUp, "已取件"},
    {PickedUp, "上门取件"},
    {PickedUp, "picked up"},
    {PickedUp, "accepted"},
};

// From the most specific status to the least.
constexpr RowStatus kPrecedence[] = {Exception, Signed, Delivering, InTransit, PickedUp};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Where `word` occurs in `text` from `from` on as a word of its own: a word that starts or
// ends with an ASCII letter has no ASCII letter beside it there. npos when nowhere.
size_t FindWord(std::string_view text, std::string_view word, size_t from) {
    const bool letterStart = IsAsciiLetter(word.front());
    const bool letterEnd = IsAsciiLetter(word.back());
    for (size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
        size_t end = at + word.size();
        bool boundedLeft = !letterStart || at == 0 || !IsAsciiLetter(text[at - 1]);
        bool boundedRight = !letterEnd || end == text.size() || !IsAsciiLetter(text[end]);
        if (boundedLeft && boundedRight)
            return at;
    }
    return std::string_view::npos;
}

// Marks that end a clause: the words of a pair are looked for within one clause.
constexpr std::string_view kClauseEnds[] = {"，", "。", "；", "！", "？", ",", ";", "!", "?", "\n"};
// Words in a gap that turn the pair into something not yet done or not done at all
// ("已到达待签收", "已派送请签收", "正在等待派送").
constexpr std::string_view kGapBlockers[] = {"待", "请", "将", "未", "等", "不"};
// Words right after a pair's last word that make it part of a place's name ("正在发往
// 派送网点") or a person's ("已通知收件人").
constexpr std::string_view kNameEnds[] = {"网点", "中心", "站", "部", "点", "处", "人"};
// Bracketed names count as one word in a gap: "已由【东门菜鸟驿站】签收".
constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
    {"【", "】"}, {"（", "）"}, {"(", ")"}, {"[", "]"}};
// The most words a gap may hold.
constexpr int32_t kLongestGap = 6;

bool StartsWithAny(std::string_view text, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.starts_with(w); });
}

// Whether the words of a pair may have `gap` between them: within one clause, no blocker,
// at most kLongestGap words (a run of ASCII letters and digits, a Chinese character, or a
// bracketed name each count as one; spaces count as none).
bool GapAllowed(std::string_view gap) {
    int32_t words = 0;
    for (size_t i = 0; i < gap.size();) {
        std::string_view rest = gap.substr(i);
        if (StartsWithAny(rest, kClauseEnds) || StartsWithAny(rest, kGapBlockers))
            return false;
        auto bracket = std::find_if(std::begin(kBrackets), std::end(kBrackets),
                                    [&](const auto& b) { return rest.starts_with(b.first); });
        if (bracket != std::end(kBrackets)) {
            size_t close = rest.find(bracket->second, bracket->first.size());
            if (close != std::string_view::npos) {
                ++words;
                i += close + bracket->second.size();
                continue;
            }
        }
        auto c = static_cast<unsigned char>(gap[i]);
        if (c == ' ' || c == '\t' || c == '-' || c == ':') {
            ++i;
        } else if (std::isalnum(c)) {
            ++words;
            while (i < gap.size() && std::isalnum(static_cast<unsigned char>(gap[i])))
                ++i;
        } else {
            ++words;
            ++i;
            while (i < gap.size() && (static_cast<unsigned char>(gap[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return words <= kLongestGap;
}

// Whether the description holds the keyword's words in order, each pair within the
// limits of GapAllowed, the last one not the start of a name.
bool Contains(std::string_view text, const std::vector<std::string>& words) {
    for (size_t at = FindWord(text, words.front(), 0); at != std::string_view::npos;
         at = FindWord(text, words.front(), at + 1)) {
        size_t end = at + words.front().size();
        bool found = true;
        for (size_t w = 1; w < words.size() && found; ++w) {
            found = false;
            for (size_t next = FindWord(text, words[w], end); next != std::string_view::npos;
                 next = FindWord(text, words[w], next + 1)) {
                if (!GapAllowed(text.substr(end, next - end)))
                    break;
                size_t after = next + words[w].size();
                if (w + 1 == words.size() && StartsWithAny(text.substr(after), kNameEnds))
                    continue;
                end = after;
                found = true;
                break;
            }
        }
        if (found)
            return true;
    }
    return false;
}

// A keyword's words: split at "…" (or "..."), each trimmed; empty words left out.
std::vector<std::string> WordsOf(std::string_view keyword) {
    std::vector<std::string> words;
    constexpr std::string_view kEllipses[] = {"…", "..."};
    while (true) {
        size_t cut = std::string_view::npos, length = 0;
        for (std::string_view e : kEllipses)
            if (size_t at = keyword.find(e); at < cut) {
                cut = at;
                length = e.size();
            }
        std::string_view word = keyword.substr(0, cut);
        while (!word.empty() && word.front() == ' ')
            word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
        if (!word.empty())
            words.emplace_back(word);
        if (cut == std::string_view::npos)
            return words;
        keyword.remove_prefix(cut + length);
    }
}

std::string_view Trimmed(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    size_t first = line.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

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

void StatusKeywords::add(RowStatus status, std::string_view keywordUtf8) {
    if (!ClassifiedFromText(status))
        return;
    std::vector<std::string> words = WordsOf(Lowered(keywordUtf8));
    if (!words.empty())
        keywords_[static_cast<size_t>(status)].push_back(std::move(words));
}

std::vector<StatusKeywords::UnusedLine> StatusKeywords::addFile(std::string_view textUtf8) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (textUtf8.starts_with(kByteOrderMark))
        textUtf8.remove_prefix(kByteOrderMark.size());
    std::vector<UnusedLine> unused;
    std::optional<RowStatus> section;
    bool sectionValid = false;
    int32_t number = 0;
    while (!textUtf8.empty()) {
        ++number;
        size_t end = textUtf8.find('\n');
        std::string_view line = Trimmed(textUtf8.substr(0, end));
        textUtf8.remove_prefix(end == std::string_view::npos ? textUtf8.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (!IsUtf8(line)) {
            unused.push_back({number, true});
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = StatusNamed(Trimmed(line.substr(1, line.size() - 2)));
            sectionValid = section && ClassifiedFromText(*section);
            if (!sectionValid)
                unused.push_back({number, false});
            continue;
        }
        if (!sectionValid) {
            unused.push_back({number, false});
            continue;
        }
        add(*section, line);
    }
    return unused;
}

RowStatus StatusKeywords::classify(std::string_view descriptionUtf8) const {
    std::string description = Lowered(descriptionUtf8);
    for (RowStatus status : kPrecedence)
        for (const std::vector<std::string>& keyword : keywords_[static_cast<size_t>(status)])
            if (Contains(description, keyword))
                return status;
    return InTransit;
}

std::string StatusKeywordFilePath() { return rt::UserConfigFolder() + "/status-keywords.txt"; }

namespace {

// The keyword file's text, or nothing (with the reason on standard error) when it is
// missing or cannot be used. Opened without waiting, so a FIFO cannot hold the start, and
// looked at through the open descriptor before a byte is read.
std::optional<std::string> ReadKeywordFile(const std::string& path) {
    rt::core::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return std::nullopt;
    const int fd = file.get();
    struct stat info {};
    auto ignored = [&](const char* why) -> std::optional<std::string> {
        std::fprintf(stderr, "parcelq: %s: %s，已忽略\n", path.c_str(), why);
        return std::nullopt;
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ignored("不是普通文件");
    if (info.st_size > kKeywordFileCap)
        return ignored("超过 1 MB");
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ignored("无法读取");
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

} // namespace

const StatusKeywords& ToolStatusKeywords() {
    static const StatusKeywords table = [] {
        StatusKeywords keywords;
        const std::string path = StatusKeywordFilePath();
        std::optional<std::string> text = ReadKeywordFile(path);
        if (!text)
            return keywords;
        for (const StatusKeywords::UnusedLine& line : keywords.addFile(*text)) {
            if (line.notUtf8)
                std::fprintf(stderr, "parcelq: %s:%d: 不是 UTF-8 文本，已忽略\n", path.c_str(), line.number);
            else
                std::fprintf(stderr, "parcelq: %s:%d: not a keyword of a status, ignored\n", path.c_str(), line.number);
        }
        return keywords;
    }();
    return table;
}

} // namespace app
