// The stand-in service's replies as functions of the decoded query values.

#include "TrackingReplies.h"

#include <gtest/gtest.h>

namespace tracking_sim {
namespace {

// Each expected code follows the byte sums in the trailing comments modulo five: 202 % 5 = 2 gives
// sim2 and 423 % 5 = 3 gives sim3. The bytes 0xC4 and 0xE3 must count as 196 and 227, that is,
// unsigned. The empty number sums to 0 and still gets sim0.
TEST(TrackingReplies, CompanyCodeIsTheByteSumModuloFive) {
    struct Case {
        std::string number;
        std::string code;
    };
    for (const auto& c : std::vector<Case>{{"", "sim0"},
                                           {"A", "sim0"},        // 65
                                           {"123", "sim0"},      // 150
                                           {"1234", "sim2"},     // 202
                                           {"\xC4\xE3", "sim3"}, // 196 + 227 = 423
                                           {"N9", "sim0"}})      // 78 + 57 = 135
        EXPECT_EQ(CompanyCode(c.number), c.code) << c.number;
}

TEST(TrackingReplies, QueryValuesAreDecodedFromPercentEscapesOnly) {
    struct Case {
        std::string query;
        std::string key;
        std::string value;
    };
    // Only %XX escapes are decoded, so '+' stays a plus. A missing key and an empty value both
    // give "". A '%' without two hex digits after it is kept as written. Keys match whole, so
    // "typex" never answers for "type".
    for (const auto& c : std::vector<Case>{{"text=12%2B3+4", "text", "12+3+4"},
                                           {"type=sim1&postid=%e4%b8%ad%20x&id=1", "postid", "\xE4\xB8\xAD x"},
                                           {"type=&postid=1", "type", ""},
                                           {"postid=1", "type", ""},
                                           {"text=50%&x=%4", "text", "50%"},
                                           {"text=%zz%4", "text", "%zz%4"},
                                           {"typex=1&type=2", "type", "2"}})
        EXPECT_EQ(QueryValue(c.query, c.key), c.value) << c.query;
}

TEST(TrackingReplies, EscapeWritesBytesFromHex80AndPercentAsEscapes) {
    // Traced: 'a' passes, '%' becomes %25, the quote passes (JSON escaping happens elsewhere), E3
    // 80 90 become three escapes, and 0x7F stays raw because escaping starts at 0x80.
    EXPECT_EQ(EscapeReply("a%\"\xE3\x80\x90\x7F"), "a%25\"%E3%80%90\x7F");
}

TEST(TrackingReplies, RecognitionListsTheCompanyUnlessTheNumberBeginsWithN) {
    EXPECT_EQ(RecognitionReply("1234"),
              "{\"number\":\"1234\",\"candidates\":[{\"comCode\":\"sim2\",\"id\":\"\",\"rank\":1}]}");
    // A number beginning with N gets an empty candidates list even though its byte sum would name
    // a company.
    EXPECT_EQ(RecognitionReply("N1"), "{\"number\":\"N1\",\"candidates\":[]}");
    // 97 + 34 + 98 = 229: company sim4; the quote is escaped in the JSON.
    EXPECT_EQ(RecognitionReply("a\"b"),
              "{\"number\":\"a\\\"b\",\"candidates\":[{\"comCode\":\"sim4\",\"id\":\"\",\"rank\":1}]}");
}

// Lets the expected JSON be written as readable UTF-8 and passed through the same escaping that
// the replies use.
std::string Escaped(const std::string& utf8) { return EscapeReply(utf8); }

// Entry times are fixed dates whose minute is the byte sum modulo 60. From newest to oldest they
// are 12-01 08:MM, 11-30 21:MM and 11-30 09:MM.
TEST(TrackingReplies, TraceOfANormalNumberHasThreeEntriesNewestFirst) {
    // "1234" sums to 202: minute 202 % 60 = 22.
    std::string expected = "{\"message\":\"ok\",\"number\":\"1234\",\"company\":\"sim2\",\"entries\":["
                           "{\"ftime\":\"2026-12-01 08:22:00\",\"context\":\"" +
                           Escaped("【sim2】快件已签收，签收人：本人 1234") +
                           "\"},"
                           "{\"ftime\":\"2026-11-30 21:22:00\",\"context\":\"" +
                           Escaped("【sim2】快件已到达派送网点，正在派送") +
                           "\"},"
                           "{\"ftime\":\"2026-11-30 09:22:00\",\"context\":\"" +
                           Escaped("【sim2】快件已揽收") + "\"}]}";
    EXPECT_EQ(TraceReply("sim2", "1234"), expected);
}

TEST(TrackingReplies, TraceCasesByCodeAndLeadingLetter) {
    // The failure reply is the same text for every case, with the number put in at the
    // eight-character %NUMBER% marker.
    const std::string failure =
        "{\"message\":\"" + Escaped("查不到这个单号所属的快递公司") + "\",\"number\":\"%NUMBER%\"}";
    auto failureFor = [&](const std::string& number) {
        std::string text = failure;
        return text.replace(text.find("%NUMBER%"), 8, number);
    };
    // An empty company code fails. An M number fails even with a code. U changes only the message
    // to "OK", and D gets a plain ok reply because its delay belongs to the running program.
    EXPECT_EQ(TraceReply("", "1234"), failureFor("1234"));
    EXPECT_EQ(TraceReply("sim1", "M55"), failureFor("M55"));
    EXPECT_EQ(TraceReply("sim1", "U7").rfind("{\"message\":\"OK\",\"number\":\"U7\"", 0), 0u);
    EXPECT_EQ(TraceReply("sim1", "D7").rfind("{\"message\":\"ok\",\"number\":\"D7\"", 0), 0u);

    std::string big = TraceReply("sim1", "B7");
    // A B number's reply is padded to exactly kBigReplySize. The padding is a run of "0123456789"
    // placed after the oldest entry's text, and the JSON still closes properly.
    EXPECT_EQ(big.size(), kBigReplySize);
    EXPECT_EQ(big.rfind("{\"message\":\"ok\",\"number\":\"B7\"", 0), 0u);
    // The padding sits in the last entry's context, after its text.
    size_t lastContext = big.rfind("\"context\":\"");
    // The offset 11 skips the characters of "\"context\":\"", so the comparison starts at the
    // context's first byte.
    EXPECT_EQ(big.compare(lastContext + 11, Escaped("【sim1】快件已揽收").size() + 10,
                          Escaped("【sim1】快件已揽收") + "0123456789"),
              0);
    const std::string end = "\"}]}";
    EXPECT_EQ(big.substr(big.size() - end.size()), end);
}

// The first entry's context of a trace reply, unescaped ("" when there is none).
std::string NewestContext(const std::string& reply) {
    size_t start = reply.find("\"context\":\"");
    if (start == std::string::npos)
        return {};
    start += 11;
    // The first context found belongs to the newest entry because entries come newest first. The
    // text ends at the next quote.
    return reply.substr(start, reply.find('"', start) - start);
}

TEST(TrackingReplies, TheLeadingLetterChoosesOneTraceForEachStatus) {
    struct Case {
        std::string number;
        std::string newest;
        size_t entries;
    };
    for (const auto& c : std::vector<Case>{
             {"1234", "快件已签收，签收人：本人 1234", 3},
             {"G1", "快件已到达【西湖营业部】，派件员【王师傅】正在派件", 3},
             {"T1", "快件离开【杭州转运中心】，已发往【上海转运中心】", 3},
             {"L1", "快件已揽收", 1},
             {"R1", "收件人拒收，快件已退回，签收人：寄件人", 3},
         }) {
        // The company code is computed from the number, so the 【code】 prefix of each context
        // matches what the service would answer.
        std::string reply = TraceReply(CompanyCode(c.number), c.number);
        EXPECT_EQ(NewestContext(reply), Escaped("【" + CompanyCode(c.number) + "】" + c.newest)) << c.number;
        size_t entries = 0;
        // Entries are counted by their "ftime" keys. An L number has only its pickup entry.
        for (size_t at = reply.find("\"ftime\""); at != std::string::npos; at = reply.find("\"ftime\"", at + 1))
            ++entries;
        EXPECT_EQ(entries, c.entries) << c.number;
        // Whatever the status, the newest entry falls on 2026-12-01 08:MM, before the kStandInNow
        // moment of 12:00.
        EXPECT_NE(reply.find("\"ftime\":\"2026-12-01 08:"), std::string::npos) << "newest entry's time: " << c.number;
    }
}

TEST(TrackingReplies, AnEmptyNumberGetsNoCompanyAndTheParameterError) {
    // An empty number sums to 0, the sim0 case, yet it gets no candidates, and a trace for it
    // fails even when given sim0.
    EXPECT_EQ(RecognitionReply(""), "{\"number\":\"\",\"candidates\":[]}");
    EXPECT_EQ(TraceReply("sim0", ""),
              "{\"message\":\"" + Escaped("查不到这个单号所属的快递公司") + "\",\"number\":\"\"}");
}

TEST(TrackingReplies, BehaviourFollowsTheLeadingLetter) {
    // Only an upper-case leading letter chooses a behaviour. "d1" and the empty number are Normal.
    EXPECT_EQ(BehaviourOf("D1"), Behaviour::Delayed);
    EXPECT_EQ(BehaviourOf("C1"), Behaviour::Dropped);
    EXPECT_EQ(BehaviourOf("B1"), Behaviour::Big);
    EXPECT_EQ(BehaviourOf("F1"), Behaviour::FailsFirst);
    EXPECT_EQ(BehaviourOf("d1"), Behaviour::Normal);
    EXPECT_EQ(BehaviourOf(""), Behaviour::Normal);
}

} // namespace
} // namespace tracking_sim
