#pragma once

// The status of a trace, read from its latest entry's description through a table of
// keywords. The table is data: the built-in rows below, plus the rows of a keyword file
// in the user's configuration folder, read once at start-up.
//
// A description can hold words of several statuses ("退回…签收", "已到达派送网点，正在
// 派送"): the statuses are tried from the most specific to the least (异常, 已签收, 派送中,
// 运输中, 已揽收) and the first one with a keyword in the description wins. A description
// that holds no keyword at all is 运输中: the service has a trace for the parcel and
// nothing in it says that it arrived or went wrong.
//
// Keywords match case-insensitively for ASCII letters; a keyword that starts or ends with
// an ASCII letter matches only where the description has no ASCII letter next to it
// ("held" is not found in "household"). Traces put words inside the phrases that carry the
// meaning ("正在为您派件", "已由【门卫】签收"), so a keyword may be a stem ("揽收" is found in
// "已揽收" and "揽收成功") or words in order with "…" between them ("正在…派件"): they are
// found in that order within one clause (no comma or full stop between them) with at most
// six words between (a Chinese character, a run of ASCII letters and digits, or a bracketed
// name each count as one) and none of 待, 请, 将, 未, 等, 不 among them ("已到达待签收" is
// not 已签收); the last word does not count where it starts a name ("正在发往派送网点",
// "已通知收件人": 网点, 中心, 站, 部, 点, 处 or 人 right after it).

#include "RowStatus.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct StatusKeyword {
    RowStatus status;
    std::string_view keyword; // UTF-8
};

class StatusKeywords {
public:
    // The built-in table.
    StatusKeywords();

    void add(RowStatus status, std::string_view keywordUtf8);
    // Adds the keywords of a keyword file's text (UTF-8, a byte-order mark allowed):
    //   # a comment
    //   [异常]
    //   转寄
    // A line "[NAME]" names the status that the keyword lines after it add to; NAME is one
    // of 已签收, 派送中, 运输中, 已揽收, 异常. Blank lines and lines starting with "#" are
    // skipped; spaces around a keyword are not part of it; "…" or "..." separates words
    // found in order. Answers the lines it could not use: a keyword before any section or
    // under a section that names no such status, and a line that is not UTF-8 (its bytes
    // would match parts of characters).
    struct UnusedLine {
        int32_t number; // 1-based
        bool notUtf8;   // else: not under a status
        bool operator==(const UnusedLine&) const = default;
    };
    std::vector<UnusedLine> addFile(std::string_view textUtf8);

    // The status of a latest trace description (UTF-8).
    RowStatus classify(std::string_view descriptionUtf8) const;

private:
    // By status: each keyword's words, lower-cased.
    std::array<std::vector<std::vector<std::string>>, kRowStatusCount> keywords_;
};

// The tool's table: the built-in rows and the user's keyword file. Reads the file on its
// first use (start-up); a line it cannot use is reported on standard error, and so is a
// file that is not a regular file or is larger than kKeywordFileCap, which is not read.
inline constexpr int64_t kKeywordFileCap = 1024 * 1024;
const StatusKeywords& ToolStatusKeywords();
// The user's keyword file: "status-keywords.txt" in the tool's configuration folder.
std::string StatusKeywordFilePath();

} // namespace app
