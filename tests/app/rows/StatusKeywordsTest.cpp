#include "app/rows/StatusKeywords.h"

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

// Latest trace entries shaped as courier services word them (SF, ZTO, YTO, Yunda, STO, JD,
// China Post/EMS, J&T, Deppon, and English-speaking carriers), more than a dozen per status.
// Many put words inside the phrases that carry the meaning ("正在为您派件"); mixed ones
// must keep the more specific status (异常, 已签收, 派送中, 运输中, 已揽收).
const Trace kTraces[] = {
    // 已签收
    {"【上海浦东新区公司】已签收，签收人：本人，如有疑问请联系派件员", Signed},
    {"已签收，感谢使用顺丰，期待再次为您服务", Signed},
    {"您的快件已为您签收，感谢使用中通快递", Signed},
    {"快件已由【门卫】签收，如有疑问请联系派件员", Signed},
    {"您的快件已被本人签收", Signed},
    {"【北京市】快件已被【丰巢的望京SOHO(丰巢智能快递柜)】代收，请及时取件", Signed},
    {"【上海市】快件已被 菜鸟驿站 代收，请凭取件码领取", Signed},
    {"【杭州市】您的快件已放入【文三路快递超市】，请凭 1-2-3003 取件", Signed},
    {"您的快件已由小区快递柜代收，请凭取件码及时取件", Signed},
    {"快件已送达【幸福路驿站】，请及时领取", Signed},
    {"已签收,签收人是【门卫】", Signed},
    {"您的邮件已妥投，投递员：张三，电话：13800000000", Signed},
    {"正常签收，签收人类型：本人", Signed},
    {"快件派送成功，感谢您使用极兔速递", Signed},
    {"Delivered, Front Door/Porch", Signed},
    {"Delivered, signed for by RECEPTION", Signed},
    // 派送中
    {"【北京朝阳区】的派件员【张师傅】正在派件，电话：13800000000", Delivering},
    {"【杭州市】快递小哥正在为您派件，请保持电话畅通", Delivering},
    {"【杭州市】正在为您派送，预计今天送达", Delivering},
    {"快件交给张三，正在派送途中（联系电话：13800000000）", Delivering},
    {"【浙江省杭州市西湖区公司】 派件中 派件人: 李四 电话 13800000000", Delivering},
    {"快件已到达【杭州西湖营业部】，正在派送途中", Delivering},
    {"快件已到达派送网点，正在派送", Delivering},
    {"配送员【王五】已出发，联系电话13800000000，感谢您的耐心等待", Delivering},
    {"您的订单正在配送途中，请您准备签收", Delivering},
    {"【北京朝阳区望京揽投部】已安排投递，预计14:00前送达", Delivering},
    {"【杭州转运中心】的快递员【张三】正在为您投递", Delivering},
    {"快件已分拣完成，即将派送", Delivering},
    {"快件已交给快递员，开始派件", Delivering},
    {"Out for delivery", Delivering},
    {"On vehicle for delivery", Delivering},
    {"With delivery courier", Delivering},
    // 运输中
    {"快件已到达【广州转运中心】", InTransit},
    {"快件离开【杭州中转部】，已发往【上海转运中心】", InTransit},
    {"快件在【武汉分拣中心】进行分拣", InTransit},
    {"快件在【杭州转运中心】完成分拣，准备发往【上海集散中心】", InTransit},
    {"快件已发车", InTransit},
    {"【杭州分拨中心】进行装车扫描，即将发往：上海分拨中心", InTransit},
    {"您的订单已抵达【北京通州站】", InTransit},
    {"快件正在运输途中", InTransit},
    {"快件正在发往【西湖派送网点】", InTransit},
    {"快件正在发往派件网点", InTransit},
    {"运输中，离开【杭州枢纽中心】，下一站【上海枢纽中心】", InTransit},
    {"包裹清关中", InTransit},
    {"Departed facility in SHENZHEN", InTransit},
    {"Arrived at Sort Facility LOS ANGELES", InTransit},
    {"Processed through facility", InTransit},
    // 已揽收
    {"【深圳市南山区】的收件员【李四】已揽件", PickedUp},
    {"快件已被【南山营业点】揽收", PickedUp},
    {"顺丰速运 已收取快件", PickedUp},
    {"【杭州市】【西湖区】的 张三（13800000000） 已揽收", PickedUp},
    {"【浙江省杭州市西湖区公司】 已收件 取件人: 李四", PickedUp},
    {"【杭州市西湖区揽投部】已收寄，揽投员：张三", PickedUp},
    {"【杭州西湖网点】的快递员【张三】已取件", PickedUp},
    {"快递员已上门收件", PickedUp},
    {"您的邮件已交寄", PickedUp},
    {"京东快递 已收取快件", PickedUp},
    {"Shipment picked up", PickedUp},
    {"Picked up by courier", PickedUp},
    {"Shipment accepted at origin facility", PickedUp},
    // 异常
    {"快件已退回，签收人：寄件人", Exception},
    {"收件人拒收，快件将退回寄件人", Exception},
    {"收件人拒绝签收", Exception},
    {"您的订单因客户拒绝收货，已安排退回", Exception},
    {"快件滞留在【西湖网点】，原因：地址不详", Exception},
    {"快件外包装破损，已联系寄件人处理", Exception},
    {"问题件：电话无人接听，联系不上收件人", Exception},
    {"【杭州西湖公司】 进行疑难件处理，原因：电话无人接听", Exception},
    {"未妥投，原因：收件人不在，投递员：张三", Exception},
    {"无法联系收件人，快件暂存网点", Exception},
    {"快件未能成功派送，原因：客户不在", Exception},
    {"超出派送范围，需转寄", Exception},
    {"Delivery attempted - no one home", Exception},
    {"Shipment undelivered: address incomplete", Exception},
    {"Unable to deliver: business closed", Exception},
    {"Parcel held at customs", Exception},
    {"Returned to sender", Exception},
    // A trace with none of the words: the service knows the parcel and names no problem.
    {"【中山公司】已打包", InTransit},
    // Pairs stay within a clause and are not what is still to come.
    {"快件已到达【西湖营业部】，请准备签收", InTransit},
    {"快件已到达营业部待签收", InTransit},
    {"已通知收件人", InTransit},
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
    // Words in order with "…" (or "...") between them.
    keywords.addFile("[异常]\n改…地址\n[已签收]\nleft ... porch\n");
    EXPECT_EQ(keywords.classify("收件人要求改派送地址"), Exception);
    EXPECT_EQ(keywords.classify("Left at the back porch"), Signed);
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
