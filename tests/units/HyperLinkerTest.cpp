/*
 * Tests the hyperlink box of the tool's window. Each test starts a CoreUnitsProgram whose tool
 * window gives the box a block written from a HyperLinkerData, loads it, and swaps in a
 * RecordingOpener so clicks log URLs and nothing is really opened. Properties are written through
 * the startup window's gates. Results are checked on the displayed text, the current text colour,
 * the visited flag, and the painted pixels of a grab. The last test creates the unit with no
 * window to check its defaults and the blocks it refuses.
 */
#include "CoreUnitsProgram.h"

#include "units/HyperLinker.h"
#include "units/HyperLinkerWidget.h"

#include "runtime/Gbk.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace units {
namespace {

using namespace core_unit_tests;
using D = HyperLinkerData;

// Colours use the 0x00BBGGRR order, so kRed, kGreen and kBlue paint as Qt::red, Qt::green and
// Qt::blue, and PixelsOf can look for them by those names.
constexpr uint32_t kRed = 0x0000FF; // colours are 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Records what the box asks to open and answers as told.
struct RecordingOpener {
    std::vector<QUrl> opened;
    bool succeed = true;

    // Plain function taking a context pointer, as setOpener takes it with &opener. It logs every
    // URL it is asked for, even when told to fail, so tests can count attempts apart from
    // successes.
    static bool Open(void* context, const QUrl& url) {
        auto* self = static_cast<RecordingOpener*>(context);
        self->opened.push_back(url);
        return self->succeed;
    }
};

// A web link whose link, visited and hover colours (red, green, blue) differ from each other and
// from the white ground, so each state can be told apart by pixel colour alone.
D WebLink(std::string address) {
    D data;
    data.kind = D::Web;
    data.linkAddress = std::move(address);
    data.linkColor = kRed;
    data.visitedColor = kGreen;
    data.hoverColor = kBlue;
    data.backColor = kWhite;
    return data;
}

// Pixels drawn in `colour` on the link's white ground: exact ones, and the smoothed edges of
// glyphs that are at least half covered (the thin strokes of some fonts cover no pixel whole).
int PixelsOf(QWidget* widget, QColor colour) {
    // The widget is painted into an image; the count reflects what was drawn, not the widget's
    // colour settings.
    const QImage image = widget->grab().toImage();
    const int target[] = {colour.red(), colour.green(), colour.blue()};
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == colour) {
                ++n;
                continue;
            }
            // pixel = white + coverage * (colour - white), the same coverage in every channel.
            const int seen[] = {pixel.red(), pixel.green(), pixel.blue()};
            // Worked example for red (255,0,0): the spans are 0, -255 and -255. Pixel (255,64,64)
            // passes the red channel, and green and blue both give (64-255)/-255 ≈ 0.75, which
            // agree within 0.15, so it counts. Pixel (255,200,200) gives ≈0.22 and is left out.
            double coverage = -1;
            // For white every span is zero, so coverage stays -1 and only exact matches above
            // count.
            bool fits = colour != Qt::white;
            for (int c = 0; c < 3 && fits; ++c) {
                const int span = target[c] - 255;
                // A channel where the colour is already 255 says nothing about coverage; it only
                // has to stay within 24 of white.
                if (span == 0) {
                    fits = std::abs(seen[c] - 255) <= 24;
                    continue;
                }
                const double here = double(seen[c] - 255) / span;
                // The first channel with a span sets the coverage, and every later one must agree
                // with it within 0.15.
                if (coverage < 0)
                    coverage = here;
                fits = std::abs(here - coverage) <= 0.15;
            }
            // A pixel is counted only when it is at least half covered; coverage -1 (no span
            // measured) never counts.
            n += fits && coverage >= 0.5;
        }
    }
    return n;
}

class HyperLinkerTest : public ::testing::Test {
protected:
    // Start must come before Load. The opener is set after Load on the live unit, so every click
    // in a test reaches the recorder.
    HyperLinker& load(const D& data) {
        program.Start({ToolWindow(WriteHyperLinkerData(data))});
        program.Load();
        auto& link = program.unitAs<HyperLinker>(kHyperLinker);
        link.setOpener({&RecordingOpener::Open, &opener});
        return link;
    }
    // The gate's property numbers are the data's property numbers plus 8. Text is converted from
    // UTF-8 to GBK before it is written.
    void set(int32_t property, uint32_t word) { SetWord(kHyperLinker, 8 + property, word); }
    void set(int32_t property, const char* textUtf8) { SetText(kHyperLinker, 8 + property, rt::Gbk(textUtf8)); }

    CoreUnitsProgram program;
    RecordingOpener opener;
};

TEST_F(HyperLinkerTest, EmptyCaptionPaintsTheTargetAddress) {
    HyperLinker& link = load(WebLink("www.example.org"));
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("www.example.org"));
    // Some red pixels show the address is painted in the link colour, and more than 100 white
    // pixels show the ground is painted.
    EXPECT_GT(PixelsOf(link.link(), Qt::red), 0);
    EXPECT_GT(PixelsOf(link.link(), Qt::white), 100);

    // A caption replaces the address; without one, a new address is shown at once.
    set(D::LinkCaption, "联系我们");
    EXPECT_EQ(link.link()->displayText(), QString::fromUtf8("联系我们"));
    set(D::LinkAddress, "www.example.net");
    EXPECT_EQ(link.link()->displayText(), QString::fromUtf8("联系我们"));
    set(D::LinkCaption, "");
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("www.example.net"));
}

TEST_F(HyperLinkerTest, NothingToShowPaintsNoLinkColour) {
    HyperLinker& link = load(WebLink(""));
    // With no caption and an empty address nothing is drawn in link colour, though the white
    // ground still is.
    EXPECT_EQ(PixelsOf(link.link(), Qt::red), 0);
    EXPECT_GT(PixelsOf(link.link(), Qt::white), 100);
}

TEST_F(HyperLinkerTest, ClickOpensTheWebAddressAndMarksTheLinkVisited) {
    HyperLinker& link = load(WebLink("https://www.example.org/contact?a=1&b=2"));
    // A click opens the exact URL, query included, and sets visited. After a Leave event the text
    // colour is the visited green.
    QTest::mouseClick(link.link(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://www.example.org/contact?a=1&b=2"));
    EXPECT_TRUE(link.visited());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link.link(), &leave);
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::green));
    EXPECT_GT(PixelsOf(link.link(), Qt::green), 0);

    // A failed opening leaves the link unvisited again.
    opener.succeed = false;
    // The failing opener is still called, so there are 2 URLs in all. The link goes back to
    // unvisited and, after Leave, to red.
    QTest::mouseClick(link.link(), Qt::LeftButton);
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_FALSE(link.visited());
    QApplication::sendEvent(link.link(), &leave);
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::red));
}

TEST_F(HyperLinkerTest, AddressWithoutSchemeOpensAsAWebAddress) {
    HyperLinker& link = load(WebLink("www.example.org"));
    // openLink works without a click. A scheme-less address is opened with scheme http and the
    // address as host.
    EXPECT_TRUE(link.openLink());
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(opener.opened[0].host(), QStringLiteral("www.example.org"));
}

TEST_F(HyperLinkerTest, MailKindWithoutAddressDoesNothingAndStaysUnvisited) {
    D data = WebLink("www.example.org"); // not the target of an e-mail link
    data.kind = D::Mail;
    HyperLinker& link = load(data);
    // A Mail link shows its mail address, not the web address, so with none set nothing is
    // displayed and a click opens nothing.
    EXPECT_EQ(link.link()->displayText(), QString());

    QTest::mouseClick(link.link(), Qt::LeftButton);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(link.visited());

    set(D::MailAddress, "service@example.org");
    EXPECT_EQ(link.link()->displayText(), QStringLiteral("service@example.org"));
    QTest::mouseClick(link.link(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u);
    // The opened URL is "mailto:" followed by the mail address.
    EXPECT_EQ(opener.opened[0].toString(), QStringLiteral("mailto:service@example.org"));
    EXPECT_TRUE(link.visited());
}

TEST_F(HyperLinkerTest, HoverColourWhileTheMouseIsOver) {
    HyperLinker& link = load(WebLink("www.example.org"));
    // Hover follows real mouse moves delivered through the event loop, so the test spins until
    // hovering() changes. Moving away to the top-level window restores the link colour.
    QTest::mouseMove(link.link(), QPoint(20, 7));
    ASSERT_TRUE(SpinUntil([&] { return link.link()->hovering(); }));
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::blue));
    EXPECT_GT(PixelsOf(link.link(), Qt::blue), 0);

    QTest::mouseMove(program.topLevel(), QPoint(300, 300));
    ASSERT_TRUE(SpinUntil([&] { return !link.link()->hovering(); }));
    EXPECT_EQ(link.link()->textColour(), QColor(Qt::red));
}

TEST_F(HyperLinkerTest, PropertiesReadBackAndChangesNeverAskForRecreation) {
    HyperLinker& link = load(WebLink("www.example.org"));
    struct Case {
        int32_t property;
        uint32_t written;
        uint32_t stored;
    };
    // Kind 5 is stored as 1 and 0xFFFFFFFF as 0. Border 9 is stored as 5 while 3 is kept. Colours
    // are stored as written.
    const Case cases[] = {
        {D::LinkKind, 5, 1},   {D::LinkKind, 0xFFFFFFFF, 0},       {D::LinkBorder, 9, 5},
        {D::LinkBorder, 3, 3}, {D::LinkColor, 0xC080FF, 0xC080FF}, {D::LinkBackColor, 0xFF000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        set(c.property, c.written);
        EXPECT_EQ(GetWord(kHyperLinker, 8 + c.property), c.stored) << c.property;
    }
    // Still the same object: nothing was re-created.
    EXPECT_EQ(&program.unitAs<HyperLinker>(kHyperLinker), &link);
    // Border 3 shows as a Panel frame of line width 1. Back colour 0xFF000000 paints the palette's
    // Button colour.
    EXPECT_EQ(link.link()->frameShape(), QFrame::Panel);
    EXPECT_EQ(link.link()->lineWidth(), 1);
    EXPECT_GT(PixelsOf(link.link(), QApplication::palette().color(QPalette::Button)), 100);

    std::optional<D> image = ReadHyperLinkerData(
        rt::FindOperation<rt::op::GetAllData>(&kHyperLinkerDescriptor, rt::op::kGetAllData)(link), 0);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->border, 3);
    EXPECT_EQ(image->linkColor, 0xC080FFu);
    EXPECT_EQ(image->backColor, 0xFF000000u);
    EXPECT_EQ(image->linkAddress, "www.example.org");
}

TEST(HyperLinkerData, DefaultsNewerAndMalformedBlocks) {
    // An empty block gives defaults: back 0xFF000000, link 0xFF0000 (blue in this order), visited
    // 0x000080, and a hover colour equal to the palette's Highlight.
    auto unit = CreateUnit(kHyperLinkerDescriptor, {});
    ASSERT_NE(unit, nullptr);
    auto& link = static_cast<HyperLinker&>(*unit);
    EXPECT_EQ(link.data().backColor, 0xFF000000u);
    EXPECT_EQ(link.data().linkColor, 0xFF0000u);
    EXPECT_EQ(link.data().visitedColor, 0x000080u);
    // Unpacks the word low byte first, as red, green, blue.
    QColor hover(static_cast<int>(link.data().hoverColor & 0xFF), static_cast<int>(link.data().hoverColor >> 8 & 0xFF),
                 static_cast<int>(link.data().hoverColor >> 16 & 0xFF));
    EXPECT_EQ(hover, QApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(link.link()->objectName(), QStringLiteral("_QX_HyperLinker"));
    EXPECT_FALSE(link.visited());

    D data;
    data.caption = rt::Gbk("联系");
    std::vector<std::byte> newer = WriteHyperLinkerData(data);
    // A block with byte 0 set to 2 and a block missing its last 3 bytes both make creation answer
    // null.
    newer[0] = std::byte{2};
    std::vector<std::byte> truncated = WriteHyperLinkerData(data);
    truncated.resize(truncated.size() - 3);
    for (const auto* block : {&newer, &truncated})
        EXPECT_EQ(CreateUnit(kHyperLinkerDescriptor, *block), nullptr);

    EXPECT_STREQ(kHyperLinkerDescriptor.englishName, "HyperLinker");
    EXPECT_EQ(kHyperLinkerDescriptor.flags, 0x80010040u);
    // The descriptor lists 18 properties; the last, number 17, holds a font.
    EXPECT_EQ(kHyperLinkerDescriptor.propertyCount, 18);
    EXPECT_EQ(kHyperLinkerDescriptor.property(17)->valueKind(), rt::kind::kFont);
}

} // namespace
} // namespace units
