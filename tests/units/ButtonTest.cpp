/*
 * Tests the Button unit two ways: through a started and loaded CoreUnitsProgram with a tool
 * window, and as standalone units made from ButtonData blocks. Qt test input on a ButtonWidget
 * raises events, which the program counts by identifier. Property gates write and read the
 * button's type properties by index. Stored blocks are written, read back and passed to
 * CreateUnit, and an unreadable block must fail creation.
 */
#include "CoreUnitsProgram.h"

#include "units/Button.h"
#include "units/ButtonWidget.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/WindowGates.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace units {
namespace {

using namespace core_unit_tests;

// Type property indices as the gates see them.
constexpr int32_t kPicture = 8 + ButtonData::Picture;
// The offset of 8 puts Picture at gate index 8, where the descriptor test expects the picture-kind
// property. Indices 0 to 7 come before the button's own properties.
constexpr int32_t kButtonType = 8 + ButtonData::ButtonType;
constexpr int32_t kCaption = 8 + ButtonData::ButtonCaption;
constexpr int32_t kHorizontal = 8 + ButtonData::HorizontalAlign;
constexpr int32_t kVertical = 8 + ButtonData::VerticalAlign;
constexpr int32_t kFont = 8 + ButtonData::ButtonFont;

// Encodes an 8x8 green image as PNG in memory, giving the picture tests real decodable bytes whose
// size they can check.
std::string PngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class ButtonTest : public ::testing::Test {
protected:
    // The program must be started with the tool window before Load, so the buttons the tests look
    // up exist.
    void SetUp() override {
        program.Start({ToolWindow()});
        program.Load();
    }
    Button& button(uint32_t id) { return program.unitAs<Button>(id); }

    CoreUnitsProgram program;
};

TEST_F(ButtonTest, RaisesClickedOncePerClickAndOnTheSpaceKey) {
    ButtonWidget* start = button(kStartButton).button();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(program.count(kStartClicked), 1);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(program.count(kStartClicked), 2);
    // The last recorded call must come from the start button, not from another unit.
    ASSERT_EQ(program.calls.back().unitId, kStartButton);

    // A press released outside the button is no click.
    QTest::mousePress(start, Qt::LeftButton);
    // Releasing at (-20, -20) lands outside the widget, so the press ends without a click.
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(program.count(kStartClicked), 2);

    start->setFocus();
    // Focus arrives through event processing, so the test waits for it before sending the key.
    ASSERT_TRUE(SpinUntil([&] { return start->hasFocus(); }));
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(program.count(kStartClicked), 3);
    // The other buttons raised nothing.
    EXPECT_EQ(program.count(kStopClicked), 0);
    EXPECT_EQ(program.count(kTextExportClicked), 0);
}

TEST_F(ButtonTest, FocusGainedAndLostAreRaisedOnceEach) {
    button(kStartButton).button()->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return program.count(kStartFocusGained) == 1; }));
    button(kStopButton).button()->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return program.count(kStartFocusLost) == 1; }));
    EXPECT_EQ(program.count(kStartFocusGained), 1);
    EXPECT_EQ(program.count(kStartClicked), 0);
}

TEST_F(ButtonTest, DefaultButtonIsPressedByEnter) {
    // Setting the button type to 1 makes the start button the default button, as the operation
    // found next reports.
    SetWord(kStartButton, kButtonType, 1);
    auto isDefault = rt::FindOperation<rt::op::IsDefaultButton>(&kButtonDescriptor, rt::op::kIsDefaultButton);
    ASSERT_NE(isDefault, nullptr);
    EXPECT_TRUE(isDefault(button(kStartButton)));
    EXPECT_FALSE(isDefault(button(kStopButton)));
    EXPECT_TRUE(button(kStartButton).button()->defaultLook());

    // Enter on a focused plain button presses the window's default button, once.
    ButtonWidget* stop = button(kStopButton).button();
    stop->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return stop->hasFocus(); }));
    // Return on the focused stop button presses the default start button once and never clicks
    // stop itself.
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_EQ(program.count(kStartClicked), 1);
    EXPECT_EQ(program.count(kStopClicked), 0);
}

TEST_F(ButtonTest, PropertiesApplyLiveAndReadBack) {
    ButtonWidget* start = button(kStartButton).button();
    EXPECT_EQ(start->text(), QString::fromUtf8("开始查询"));
    EXPECT_EQ(start->alignment(), Qt::AlignCenter);
    // The gate reads and writes the caption as GBK bytes, while the widget shows the same text as
    // UTF-8.
    EXPECT_EQ(GetText(kStartButton, kCaption), rt::Gbk("开始查询"));

    SetText(kStartButton, kCaption, rt::Gbk("正在查询"));
    EXPECT_EQ(start->text(), QString::fromUtf8("正在查询"));
    EXPECT_EQ(GetText(kStartButton, kCaption), rt::Gbk("正在查询"));

    struct Case {
        int32_t property;
        int64_t written;
        uint32_t stored;
    };
    // Written values are clamped: the button type to 0..1, and the alignments to 0..2, so -3 gives
    // 0, 7 gives 1, 9 gives 2 and 0x7FFFFFFF gives 2.
    const Case cases[] = {
        {kButtonType, -3, 0}, {kButtonType, 7, 1}, {kHorizontal, -1, 0},
        {kHorizontal, 9, 2},  {kVertical, 0, 0},   {kVertical, 0x7FFFFFFF, 2},
    };
    for (const Case& c : cases) {
        SetWord(kStartButton, c.property, c.written);
        EXPECT_EQ(GetWord(kStartButton, c.property), c.stored) << c.property << " written " << c.written;
    }
    // The last writes left horizontal at 2 and vertical at 2, which the widget shows as right and
    // bottom.
    EXPECT_EQ(start->alignment(), Qt::AlignRight | Qt::AlignBottom);

    // A whole font through the gate: bold, 15 points.
    rt::FontValue font;
    font.bold = 1;
    font.size = 15;
    // A whole font goes through the gate as a pointer to a FontValue, with -1 as the other
    // argument. It is stored back as the bytes of one LogicalFont.
    rt::SetUnitProperty(kWindow, kStartButton, kFont, -1, reinterpret_cast<uintptr_t>(&font));
    EXPECT_TRUE(start->font().bold());
    EXPECT_EQ(GetBytes(kStartButton, kFont).size(), sizeof(rt::LogicalFont));
}

TEST_F(ButtonTest, PictureIsShownAfterRecreationAndUndecodableOnesAreDropped) {
    const std::string png = PngBytes();
    SetBytes(kStartButton, kPicture, png);
    EXPECT_EQ(GetBytes(kStartButton, kPicture), png);
    // The window layer re-created the button with its new data.
    EXPECT_EQ(button(kStartButton).button()->picture().size(), QSize(8, 8));
    EXPECT_EQ(button(kStartButton).button()->text(), QString::fromUtf8("开始查询"));

    // Bytes that begin like PNG but do not decode are dropped: the stored picture reads back empty
    // and the widget shows none.
    SetBytes(kStartButton, kPicture, "\x89PNG but broken");
    EXPECT_EQ(GetBytes(kStartButton, kPicture), "");
    EXPECT_TRUE(button(kStartButton).button()->picture().isNull());
}

TEST(ButtonData, EmptyDataGivesTheDefaults) {
    // An empty data block gives the defaults shown: the default caption, centred text, no default
    // button, and empty font and picture.
    auto unit = CreateUnit(kButtonDescriptor, {});
    ASSERT_NE(unit, nullptr);
    auto& button = static_cast<Button&>(*unit);
    EXPECT_EQ(button.button()->text(), QString::fromUtf8("按钮"));
    EXPECT_EQ(button.button()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(button.isDefaultButton());
    EXPECT_TRUE(button.data().font.empty());
    EXPECT_TRUE(button.data().picture.empty());
}

TEST(ButtonData, StoredBlockRoundTripsAndShapesTheButton) {
    ButtonData data;
    data.caption = rt::Gbk("导出");
    data.buttonType = 1;
    data.horizontalAlign = 2;
    data.verticalAlign = 0;
    rt::LogicalFont font = rt::DefaultGuiFont();
    // A LogicalFont height of -20 becomes a pixel size of 20, and weight 700 makes the font bold.
    // Alignments 2 and 0 give right and top.
    font.height = -20;
    font.weight = 700;
    data.font = font.bytes();
    data.picture = "undecodable";
    std::vector<std::byte> block = WriteButtonData(data);

    auto unit = CreateUnit(kButtonDescriptor, block);
    ASSERT_NE(unit, nullptr);
    auto& button = static_cast<Button&>(*unit);
    EXPECT_EQ(button.button()->alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_TRUE(button.isDefaultButton());
    EXPECT_EQ(button.button()->font().pixelSize(), 20);
    EXPECT_TRUE(button.button()->font().bold());
    // The data image holds what was stored, less the picture that could not be decoded.
    data.picture.clear();
    auto allData = rt::FindOperation<rt::op::GetAllData>(&kButtonDescriptor, rt::op::kGetAllData);
    EXPECT_EQ(allData(button), WriteButtonData(data));
}

TEST(ButtonData, UnreadableBlocksFailCreation) {
    std::vector<std::byte> newer = WriteButtonData({});
    // The first byte set to 2 makes a block the reader does not accept, so it must be refused.
    newer[0] = std::byte{2};
    std::vector<std::byte> truncated = WriteButtonData({});
    truncated.pop_back(); // the caption's NUL
    std::vector<std::byte> badLength = WriteButtonData({});
    badLength[16] = std::byte{0xFF}; // the picture block claims more bytes than follow

    // Each bad block must fail both ReadButtonData and CreateUnit, which then returns null.
    for (const auto* block : {&newer, &truncated, &badLength}) {
        EXPECT_FALSE(ReadButtonData(*block).has_value());
        EXPECT_EQ(CreateUnit(kButtonDescriptor, *block), nullptr);
    }
}

TEST(ButtonData, DescriptorDeclaresAWindowUnitPushButton) {
    EXPECT_STREQ(kButtonDescriptor.englishName, "Button");
    EXPECT_EQ(kButtonDescriptor.name, rt::Gbk("按钮"));
    EXPECT_EQ(kButtonDescriptor.flags, 0x80000840u);
    ASSERT_EQ(kButtonDescriptor.propertyCount, 14);
    EXPECT_EQ(kButtonDescriptor.property(7)->flags(), rt::kCommonPropertyFlags);
    EXPECT_EQ(kButtonDescriptor.property(8)->valueKind(), rt::kind::kPicture);
    EXPECT_EQ(kButtonDescriptor.property(13)->valueKind(), rt::kind::kFont);
    // These operation numbers must have interface entries, and those in the next loop must have
    // none.
    for (int32_t op : {1, 4, 5, 6, 10})
        EXPECT_NE(kButtonDescriptor.interfaceEntry(op), nullptr) << op;
    for (int32_t op : {7, 8, 9, 11})
        EXPECT_EQ(kButtonDescriptor.interfaceEntry(op), nullptr) << op;
}

} // namespace
} // namespace units
