#include "CoreUnitTestSupport.h"

#include "units/Button.h"
#include "units/ButtonWidget.h"

#include "runtime/Gbk.h"
#include "runtime/window/LogicalFont.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace units {
namespace {

using namespace core_unit_test;

constexpr uint32_t kStartButton = 0x16010006;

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
    void SetUp() override { window = ShownWindow(); }

    Button& make(const ButtonData& data) {
        std::vector<std::byte> block = WriteButtonData(data);
        unit = CreateUnit(kButtonDescriptor, block, window.get(), kStartButton);
        EXPECT_NE(unit, nullptr);
        layer.add(*unit);
        return static_cast<Button&>(*unit);
    }

    RecordingWindowLayer layer;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<rt::UnitObject> unit;
};

TEST_F(ButtonTest, RaisesClickedOncePerClickAndOnTheSpaceKey) {
    Button& button = make({});
    ButtonWidget* widget = button.button();

    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(layer.count(kStartButton, kButtonClickedEvent), 1);
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(layer.count(kStartButton, kButtonClickedEvent), 2);

    // A press that is released outside the button is no click.
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(layer.count(kStartButton, kButtonClickedEvent), 2);

    widget->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return widget->hasFocus(); }));
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_EQ(layer.count(kStartButton, kButtonClickedEvent), 3);
}

TEST_F(ButtonTest, FocusGainedAndLostRaiseTheFocusEvents) {
    Button& button = make({});
    QLineEdit* other = new QLineEdit(window.get());
    other->show();

    button.button()->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return layer.count(kStartButton, -7) == 1; }));
    other->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return layer.count(kStartButton, -8) == 1; }));
    EXPECT_EQ(layer.count(kStartButton, -7), 1);
    EXPECT_EQ(layer.count(kStartButton, kButtonClickedEvent), 0);
}

TEST_F(ButtonTest, StoredPropertiesShapeTheButton) {
    ButtonData data;
    data.caption = rt::Gbk("开始查询");
    data.buttonType = 1;
    data.horizontalAlign = 2;
    data.verticalAlign = 0;
    rt::LogicalFont font = rt::DefaultGuiFont();
    font.height = -20;
    font.weight = 700;
    data.font = font.bytes();
    Button& button = make(data);

    EXPECT_EQ(button.button()->text(), QString::fromUtf8("开始查询"));
    EXPECT_EQ(button.button()->alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_TRUE(button.button()->defaultLook());
    EXPECT_EQ(button.button()->font().pixelSize(), 20);
    EXPECT_TRUE(button.button()->font().bold());
    auto isDefault = rt::FindOperation<rt::op::IsDefaultButton>(&kButtonDescriptor, rt::op::kIsDefaultButton);
    ASSERT_NE(isDefault, nullptr);
    EXPECT_TRUE(isDefault(button));

    // The data image gives back what was stored.
    EXPECT_EQ(AllData(kButtonDescriptor, button), WriteButtonData(data));

    // A plain push button is no default button.
    EXPECT_EQ(WriteProperty(kButtonDescriptor, button, ButtonData::ButtonType, {0, {}}), 0);
    EXPECT_FALSE(isDefault(button));
    EXPECT_FALSE(button.button()->defaultLook());
}

TEST_F(ButtonTest, EmptyDataGivesTheDefaults) {
    unit = CreateUnit(kButtonDescriptor, {}, window.get(), kStartButton);
    ASSERT_NE(unit, nullptr);
    auto& button = static_cast<Button&>(*unit);
    EXPECT_EQ(button.button()->text(), QString::fromUtf8("按钮"));
    EXPECT_EQ(button.button()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(button.isDefaultButton());
    EXPECT_TRUE(button.data().font.empty());
}

TEST_F(ButtonTest, ChoiceWritesAreClampedAndLiveChangesNeedNoRecreation) {
    Button& button = make({});
    struct Case {
        int32_t property;
        int64_t written;
        uint32_t stored;
    };
    const Case cases[] = {
        {ButtonData::ButtonType, -3, 0},      {ButtonData::ButtonType, 7, 1},
        {ButtonData::HorizontalAlign, -1, 0}, {ButtonData::HorizontalAlign, 9, 2},
        {ButtonData::VerticalAlign, 2, 2},    {ButtonData::VerticalAlign, 0x7FFFFFFF, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteProperty(kButtonDescriptor, button, c.property, {static_cast<uint32_t>(c.written), {}}), 0);
        EXPECT_EQ(ReadProperty(kButtonDescriptor, button, c.property).word, c.stored)
            << "property " << c.property << " written " << c.written;
    }
    EXPECT_EQ(button.button()->alignment(), Qt::AlignRight | Qt::AlignBottom);

    EXPECT_EQ(WriteProperty(kButtonDescriptor, button, ButtonData::ButtonCaption, {0, rt::Gbk("停止查询")}), 0);
    EXPECT_EQ(button.button()->text(), QString::fromUtf8("停止查询"));
    EXPECT_EQ(ReadProperty(kButtonDescriptor, button, ButtonData::ButtonCaption).bytes, rt::Gbk("停止查询"));
}

TEST_F(ButtonTest, PicturesThatCannotBeDecodedAreDropped) {
    ButtonData data;
    data.picture = "not an image";
    Button& button = make(data);
    EXPECT_TRUE(button.data().picture.empty());
    EXPECT_TRUE(button.button()->picture().isNull());

    // A new picture asks for re-creation; the re-created button shows it.
    const std::string png = PngBytes();
    EXPECT_EQ(WriteProperty(kButtonDescriptor, button, ButtonData::Picture, {0, png}), 1);
    EXPECT_EQ(ReadProperty(kButtonDescriptor, button, ButtonData::Picture).bytes, png);
    std::vector<std::byte> image = AllData(kButtonDescriptor, button);
    auto recreated = CreateUnit(kButtonDescriptor, image, window.get(), kStartButton);
    ASSERT_NE(recreated, nullptr);
    EXPECT_EQ(static_cast<Button&>(*recreated).button()->picture().size(), QSize(8, 8));

    EXPECT_EQ(WriteProperty(kButtonDescriptor, button, ButtonData::Picture, {0, "\x89PNG broken"}), 1);
    EXPECT_TRUE(ReadProperty(kButtonDescriptor, button, ButtonData::Picture).bytes.empty());
}

TEST(ButtonData, UnreadableBlocksFailCreation) {
    App();
    std::vector<std::byte> newer = WriteButtonData({});
    newer[0] = std::byte{2};
    std::vector<std::byte> truncated = WriteButtonData({});
    truncated.pop_back(); // the caption's NUL
    std::vector<std::byte> badLength = WriteButtonData({});
    badLength[16] = std::byte{0xFF}; // the picture block claims more bytes than follow

    for (const auto* block : {&newer, &truncated, &badLength}) {
        EXPECT_FALSE(ReadButtonData(*block).has_value());
        EXPECT_EQ(CreateUnit(kButtonDescriptor, *block, nullptr, kStartButton), nullptr);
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
    EXPECT_EQ(kButtonDescriptor.property(13)->flags(), 0u);
    // Offered: create, property changed, all data, read property, default-button query.
    for (int32_t op : {1, 4, 5, 6, 10})
        EXPECT_NE(kButtonDescriptor.interfaceEntry(op), nullptr) << op;
    for (int32_t op : {7, 8, 9, 11})
        EXPECT_EQ(kButtonDescriptor.interfaceEntry(op), nullptr) << op;
}

} // namespace
} // namespace units
