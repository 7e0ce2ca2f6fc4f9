#include "CoreUnitTestSupport.h"

#include "units/HyperLinker.h"
#include "units/HyperLinkerWidget.h"

#include "runtime/Gbk.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace units {
namespace {

using namespace core_unit_test;

constexpr uint32_t kLinkUnit = 0x16011F67;
constexpr uint32_t kRed = 0x0000FF; // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;

// Records what the box asks to open and answers as told.
struct RecordingOpener {
    std::vector<QUrl> opened;
    bool succeed = true;

    static bool Open(void* context, const QUrl& url) {
        auto* self = static_cast<RecordingOpener*>(context);
        self->opened.push_back(url);
        return self->succeed;
    }
    LinkOpener opener() { return {&Open, this}; }
};

class HyperLinkerTest : public ::testing::Test {
protected:
    void SetUp() override { window = ShownWindow(); }

    HyperLinker& make(const HyperLinkerData& data) {
        std::vector<std::byte> block = WriteHyperLinkerData(data);
        unit = CreateUnit(kHyperLinkerDescriptor, block, window.get(), kLinkUnit, {10, 10, 200, 24});
        EXPECT_NE(unit, nullptr);
        auto& link = static_cast<HyperLinker&>(*unit);
        link.setOpener(opener.opener());
        return link;
    }

    static HyperLinkerData WebLink(std::string address) {
        HyperLinkerData data;
        data.kind = HyperLinkerData::Web;
        data.linkAddress = std::move(address);
        data.linkColor = kRed;
        data.backColor = kWhite;
        return data;
    }

    static int PixelsOf(QWidget* widget, QColor colour) {
        QImage image = widget->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }

    RecordingOpener opener;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<rt::UnitObject> unit;
};

TEST_F(HyperLinkerTest, EmptyCaptionPaintsTheTargetAddress) {
    HyperLinker& link = make(WebLink("www.example.org/contact"));
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("www.example.org/contact"));
    EXPECT_GT(PixelsOf(link.link(), Qt::red), 0);
    EXPECT_GT(PixelsOf(link.link(), Qt::white), 100);

    // A caption replaces the address; an empty caption brings it back.
    WriteProperty(kHyperLinkerDescriptor, link, HyperLinkerData::LinkCaption, {0, rt::Gbk("联系我们")});
    EXPECT_EQ(link.link()->displayText(), QString::fromUtf8("联系我们"));
    WriteProperty(kHyperLinkerDescriptor, link, HyperLinkerData::LinkCaption, {0, {}});
    WriteProperty(kHyperLinkerDescriptor, link, HyperLinkerData::LinkAddress, {0, "www.example.org/new"});
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("www.example.org/new"));
}

TEST_F(HyperLinkerTest, EmptyBoxPaintsNoLinkColour) {
    HyperLinker& link = make(WebLink(""));
    EXPECT_EQ(PixelsOf(link.link(), Qt::red), 0);
}

TEST_F(HyperLinkerTest, ClickOpensTheWebAddressAndMarksTheLinkVisited) {
    HyperLinkerData data = WebLink("https://www.example.org/contact?a=1&b=2");
    data.visitedColor = 0x00FF00;
    HyperLinker& link = make(data);

    QTest::mouseClick(link.link(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://www.example.org/contact?a=1&b=2"));
    EXPECT_TRUE(link.visited());
    link.link()->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link.link(), &leave);
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::green));

    // A failed opening leaves the link unvisited again.
    opener.succeed = false;
    QTest::mouseClick(link.link(), Qt::LeftButton);
    EXPECT_FALSE(link.visited());
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::red));
}

TEST_F(HyperLinkerTest, AddressWithoutSchemeOpensAsAWebAddress) {
    HyperLinker& link = make(WebLink("www.example.org"));
    EXPECT_TRUE(link.openLink());
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(opener.opened[0].host(), QStringLiteral("www.example.org"));
}

TEST_F(HyperLinkerTest, MailKindOpensMailtoAndDoesNothingWithoutAnAddress) {
    HyperLinkerData data;
    data.kind = HyperLinkerData::Mail;
    data.linkAddress = "www.example.org"; // not the target of an e-mail link
    HyperLinker& link = make(data);

    QTest::mouseClick(link.link(), Qt::LeftButton);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(link.visited());

    WriteProperty(kHyperLinkerDescriptor, link, HyperLinkerData::MailAddress, {0, "service@example.org"});
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("service@example.org"));
    QTest::mouseClick(link.link(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toString(), QStringLiteral("mailto:service@example.org"));
    EXPECT_TRUE(link.visited());
}

TEST_F(HyperLinkerTest, HoverColourWhileTheMouseIsOver) {
    HyperLinkerData data = WebLink("www.example.org");
    data.hoverColor = 0xFF0000; // blue
    HyperLinker& link = make(data);
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::red));

    QTest::mouseMove(link.link(), QPoint(20, 10));
    ASSERT_TRUE(SpinUntil([&] { return link.link()->hovering(); }));
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::blue));
    EXPECT_GT(PixelsOf(link.link(), Qt::blue), 0);

    QTest::mouseMove(window.get(), QPoint(390, 190));
    ASSERT_TRUE(SpinUntil([&] { return !link.link()->hovering(); }));
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::red));
}

TEST_F(HyperLinkerTest, PropertiesReadBackAndChangesNeverAskForRecreation) {
    HyperLinker& link = make(WebLink("www.example.org"));
    struct Case {
        int32_t property;
        uint32_t written;
        uint32_t stored;
    };
    const Case cases[] = {
        {HyperLinkerData::LinkKind, 5, 1},           {HyperLinkerData::LinkKind, 0xFFFFFFFF, 0},
        {HyperLinkerData::LinkBorder, 9, 5},         {HyperLinkerData::LinkBorder, 3, 3},
        {HyperLinkerData::LinkColor, 0xC080FF, 0xC080FF}, {HyperLinkerData::LinkBackColor, 0xFF000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteProperty(kHyperLinkerDescriptor, link, c.property, {c.written, {}}), 0);
        EXPECT_EQ(ReadProperty(kHyperLinkerDescriptor, link, c.property).word, c.stored) << c.property;
    }
    EXPECT_EQ(link.link()->frameShape(), QFrame::Panel);
    EXPECT_EQ(link.link()->lineWidth(), 1);

    // The data image holds every stored value.
    std::optional<HyperLinkerData> image = ReadHyperLinkerData(AllData(kHyperLinkerDescriptor, link), 0);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->border, 3);
    EXPECT_EQ(image->linkColor, 0xC080FFu);
    EXPECT_EQ(image->backColor, 0xFF000000u);
    EXPECT_EQ(image->linkAddress, "www.example.org");
}

TEST_F(HyperLinkerTest, ButtonFaceBackgroundAndTheSystemHoverColourByDefault) {
    unit = CreateUnit(kHyperLinkerDescriptor, {}, window.get(), kLinkUnit);
    ASSERT_NE(unit, nullptr);
    auto& link = static_cast<HyperLinker&>(*unit);
    EXPECT_EQ(link.data().backColor, 0xFF000000u);
    EXPECT_EQ(link.data().linkColor, 0xFF0000u);
    EXPECT_EQ(link.data().visitedColor, 0x000080u);
    QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(link.link()->objectName(), QStringLiteral("_QX_HyperLinker"));
    EXPECT_EQ(QColor(static_cast<int>(link.data().hoverColor & 0xFF), static_cast<int>(link.data().hoverColor >> 8 & 0xFF),
                     static_cast<int>(link.data().hoverColor >> 16 & 0xFF)),
              highlight);
    EXPECT_GT(PixelsOf(link.link(), QApplication::palette().color(QPalette::Button)), 100);
}

TEST(HyperLinkerData, NewerOrMalformedBlocksFailCreation) {
    App();
    HyperLinkerData data;
    data.caption = rt::Gbk("联系");
    std::vector<std::byte> newer = WriteHyperLinkerData(data);
    newer[0] = std::byte{2};
    std::vector<std::byte> truncated = WriteHyperLinkerData(data);
    truncated.resize(truncated.size() - 3);
    for (const auto* block : {&newer, &truncated})
        EXPECT_EQ(CreateUnit(kHyperLinkerDescriptor, *block, nullptr, kLinkUnit), nullptr);

    EXPECT_STREQ(kHyperLinkerDescriptor.englishName, "HyperLinker");
    EXPECT_EQ(kHyperLinkerDescriptor.flags, 0x80010040u);
    EXPECT_EQ(kHyperLinkerDescriptor.propertyCount, 18);
    EXPECT_EQ(kHyperLinkerDescriptor.property(17)->valueKind(), rt::kind::kFont);
}

} // namespace
} // namespace units
