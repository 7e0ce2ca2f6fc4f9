#include "app/StatusKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using enum RowStatus;

struct Trace {
    const char* description;
    RowStatus status;
};

// Latest trace entries as courier services word them, a few per status, with mixed ones
// whose more specific status must win.
const Trace kTraces[] = {
    {"【上海浦东新区公司】已签收，签收人：本人，如有疑问请联系派件员", Signed},
    {"您的快件已由小区快递柜代收，请凭取件码及时取件", Signed},
    {"快件已送达【幸福路驿站】，请及时领取", Signed},
    {"已签收,签收人是【门卫】", Signed},
    {"您的邮件已妥投", Signed},
    {"Delivered, signed for by RECEPTION", Signed},
    {"【北京朝阳区】的派件员【张师傅】正在派件，电话：13800000000", Delivering},
    {"快件已到达【杭州西湖营业部】，正在派送途中", Delivering},
    {"快件已到达派送网点，正在派送", Delivering},
    {"Out for delivery", Delivering},
    {"快件已到达【广州转运中心】", InTransit},
    {"快件离开【杭州中转部】，已发往【上海转运中心】", InTransit},
    {"快件在【武汉分拣中心】进行分拣", InTransit},
    {"Departed facility in SHENZHEN", InTransit},
    {"【深圳市南山区】的收件员【李四】已揽件", PickedUp},
    {"快件已被【南山营业点】揽收", PickedUp},
    {"Shipment picked up", PickedUp},
    {"Shipment accepted at origin facility", PickedUp},
    {"快件已退回，签收人：寄件人", Exception},
    {"收件人拒收，快件将退回寄件人", Exception},
    {"快件滞留在【西湖网点】，原因：地址不详", Exception},
    {"快件外包装破损，已联系寄件人处理", Exception},
    {"问题件：电话无人接听，联系不上收件人", Exception},
    {"Delivery attempted - no one home", Exception},
    {"Shipment undelivered: address incomplete", Exception},
    {"Parcel held at customs", Exception},
    // A trace with none of the words: the service knows the parcel and names no problem.
    {"【中山公司】已打包", InTransit},
    // ASCII keywords match whole words only: "held" is not in "household".
    {"Household goods label printed", InTransit},
};

TEST(StatusKeywords, RealisticTracesGetTheirStatus) {
    StatusKeywords keywords;
    for (const Trace& t : kTraces)
        EXPECT_EQ(keywords.classify(t.description), t.status) << t.description;
}

TEST(StatusKeywords, AKeywordFileAddsToAStatusAndReportsWhatItCannotUse) {
    StatusKeywords keywords;
    const char* rerouted = "快件已转寄至收件人新地址";
    ASSERT_EQ(keywords.classify(rerouted), InTransit);

    const std::string file = "\xEF\xBB\xBF# 转寄的快件要看一眼\r\n"
                             "orphan\r\n"
                             "[异常]\r\n"
                             "  转寄  \r\n"
                             "\r\n"
                             "[无记录]\r\n"
                             "没有\r\n"
                             "[别的]\r\n"
                             "[已签收]\n"
                             "Front Desk\n";
    using Unused = StatusKeywords::UnusedLine;
    EXPECT_EQ(keywords.addFile(file), (std::vector<Unused>{{2, false}, {6, false}, {7, false}, {8, false}}));
    EXPECT_EQ(keywords.classify(rerouted), Exception);
    EXPECT_EQ(keywords.classify("left at front desk"), Signed);
    EXPECT_EQ(keywords.classify("快件已到达【广州转运中心】"), InTransit) << "the built-in rows stay";
}

TEST(StatusKeywords, AKeywordThatIsNotUtf8IsReportedAndSkipped) {
    StatusKeywords keywords;
    // A lone lead byte is the first byte of 快 and many other characters.
    const std::string file = "[已签收]\n\xE5\n\xE5\xB7\xB2\xE7\xAD\xBE\n签收人\xFF\n";
    using Unused = StatusKeywords::UnusedLine;
    EXPECT_EQ(keywords.addFile(file), (std::vector<Unused>{{2, true}, {4, true}}));
    EXPECT_EQ(keywords.classify("快件已转寄至新地址"), InTransit);
}

} // namespace
} // namespace app
