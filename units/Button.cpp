/*
 * Implements the button unit. Create reads the template block into ButtonData, drops a picture
 * that cannot be decoded, builds a ButtonWidget from the create info, pushes every stored property
 * to it and forwards clicks as the click event. Property reads and writes go through kRows, which
 * ties each property number to a ButtonData member and to the widget refresh a change needs. The
 * file-scope adapters turn runtime operation calls into Button member calls. They are gathered in
 * kOperations, which the descriptor exposes along with property descriptors built from the same
 * rows.
 */
#include "Button.h"

#include "ButtonWidget.h"
#include "CoreUnitBlock.h"
#include "CoreUnitProperties.h"

#include "runtime/PropertyTable.h"

#include <QImage>

namespace units {
namespace {

// A picture the image reader cannot decode is dropped.
std::string DecodablePicture(std::string bytes) {
    // Empty means no picture, so it is returned as is and no decode is tried.
    if (bytes.empty())
        return bytes;
    // QImage::fromData gives a null image when no image reader recognises the bytes.
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // On success the stored bytes are kept, not a re-encoded image, so saving the unit writes back
    // the same file bytes.
    return image.isNull() ? std::string() : bytes;
}

// Maps the two alignment choices to Qt flags through lookup tables, with each index clamped to
// 0..2 first; for example horizontal 2 and vertical 0 give AlignRight | AlignTop.
Qt::Alignment AlignmentOf(int32_t horizontal, int32_t vertical) {
    constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    constexpr Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return kHorizontal[ClampChoice(horizontal, 2)] | kVertical[ClampChoice(vertical, 2)];
}

// What a change of a property does to the widget.
enum class Change : uint8_t { Picture, Look, Caption, Alignment, Font };
using D = ButtonData;
namespace K = rt::kind;
// Own properties are numbered after the common ones, so a type property number plus kOwn is the
// row's property index.
constexpr int32_t kOwn = rt::kCommonPropertyCount;

// Properties 8 to 13, numbered by ButtonData::Property.
constexpr rt::PropertyRow<rt::Kept<D, Change>> kRows[] = {
    {kOwn + D::Picture, "Picture", K::kPicture, {&D::picture, Change::Picture}},
    {kOwn + D::ButtonType, "ButtonType", K::kChoice, {&D::buttonType, Change::Look, 0, D::kMaxButtonType}},
    {kOwn + D::ButtonCaption, "ButtonCaption", K::kText, {&D::caption, Change::Caption}},
    {kOwn + D::HorizontalAlign,
     "HorizontalAlign",
     K::kChoice,
     {&D::horizontalAlign, Change::Alignment, 0, D::kMaxAlign}},
    {kOwn + D::VerticalAlign, "VerticalAlign", K::kChoice, {&D::verticalAlign, Change::Alignment, 0, D::kMaxAlign}},
    {kOwn + D::ButtonFont, "ButtonFont", K::kFont, {&D::font, Change::Font}},
};

} // namespace

Button::Button(const rt::UnitCreateInfo& info, ButtonWidget* widget, ButtonData data)
    : UnitObject(info, widget), data_(std::move(data)) {}

rt::UnitObject* Button::Create(const rt::UnitCreateInfo& info) {
    // A newer version or a malformed block gives nothing, and Create then returns null; empty data
    // gives the defaults.
    std::optional<ButtonData> data = ReadButtonData(info.typeData);
    if (!data)
        return nullptr;
    // Done before the widget exists, so applyPicture only ever receives bytes that decoded once.
    data->picture = DecodablePicture(std::move(data->picture));
    auto* widget = new ButtonWidget(info.parent);
    widget->setGeometry(info.left, info.top, info.width, info.height);
    widget->setEnabled((info.style & rt::style::kDisabled) == 0);
    widget->setVisible((info.style & rt::style::kVisible) != 0);
    auto* unit = new Button(info, widget, std::move(*data));
    // Runs only after data_ has been moved into the unit, because every apply step reads data_.
    unit->applyAll();
    // The widget is the connection's context object, so the connection ends with the widget;
    // clicked fires once per completed mouse or space-key press.
    QObject::connect(widget, &QPushButton::clicked, widget, [unit] { unit->RaiseEvent(kButtonClickedEvent); });
    return unit;
}

// The window handed to UnitObject is always the ButtonWidget made in Create, which is why the
// static_cast holds.
ButtonWidget* Button::button() const { return static_cast<ButtonWidget*>(widget()); }

void Button::applyAll() {
    button()->setCaption(FromGbk(data_.caption));
    button()->setDefaultLook(isDefaultButton());
    button()->setFont(FontFromBlock(data_.font));
    applyAlignment();
    applyPicture();
}

void Button::applyAlignment() { button()->setAlignment(AlignmentOf(data_.horizontalAlign, data_.verticalAlign)); }

void Button::applyPicture() {
    // A default QPixmap is null; if loading fails it also stays null, and the widget then shows
    // the caption instead.
    QPixmap picture;
    if (!data_.picture.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(data_.picture.data()),
                             static_cast<uint>(data_.picture.size()));
    button()->setPicture(picture);
}

int32_t Button::setProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    // Unknown property numbers are ignored and answer 0, so no re-creation is asked for.
    const auto* row = rt::FindProperty(kRows, kOwn + typeProperty);
    if (!row)
        return 0;
    // The value goes into the row's member, with choice rows using the row's 0..max bounds.
    rt::StoreKept(data_, *row, value);
    switch (row->serve.change) {
    case Change::Picture:
        data_.picture = DecodablePicture(std::move(data_.picture));
        // The widget is not touched here; the runtime re-creates the unit, and Create then decodes
        // and applies the new picture.
        return 1; // the unit is made afresh with its picture
    case Change::Look:
        button()->setDefaultLook(isDefaultButton());
        break;
    case Change::Caption:
        button()->setCaption(FromGbk(data_.caption));
        break;
    case Change::Alignment:
        applyAlignment();
        break;
    case Change::Font:
        button()->setFont(FontFromBlock(data_.font));
        break;
    }
    return 0;
}

rt::PropertyValue Button::property(int32_t typeProperty) const {
    const auto* row = rt::FindProperty(kRows, kOwn + typeProperty);
    // An unknown property number gives an empty PropertyValue.
    return row ? rt::LoadKept<rt::PropertyValue>(data_, *row) : rt::PropertyValue{};
}

// --- Descriptor -------------------------------------------------------------------------

namespace {

// The runtime passes these adapters the unit that Button::Create made, so the downcasts hold.
int32_t PropertyChanged(rt::UnitObject& unit, int32_t typeProperty, const rt::PropertyValue& value) {
    return static_cast<Button&>(unit).setProperty(typeProperty, value);
}
std::vector<std::byte> GetAllData(const rt::UnitObject& unit) {
    return WriteButtonData(static_cast<const Button&>(unit).data());
}
rt::PropertyValue GetProperty(rt::UnitObject& unit, int32_t typeProperty) {
    return static_cast<Button&>(unit).property(typeProperty);
}
bool IsDefaultButton(rt::UnitObject& unit) { return static_cast<Button&>(unit).isDefaultButton(); }

constexpr auto kProperties = rt::PropertyDescriptors(kRows);
// Makes sure the rows cover every index through ButtonFont, so a new property needs a row before
// this compiles.
static_assert(kProperties.size() == kOwn + D::ButtonFont + 1);

// Not constexpr: an operation address is a cast function pointer.
const rt::OperationEntry kOperations[] = {
    {rt::op::kCreate, rt::AsOperation(&Button::Create)},
    {rt::op::kPropertyChanged, rt::AsOperation(&PropertyChanged)},
    {rt::op::kGetAllData, rt::AsOperation(&GetAllData)},
    {rt::op::kGetProperty, rt::AsOperation(&GetProperty)},
    {rt::op::kIsDefaultButton, rt::AsOperation(&IsDefaultButton)},
};

} // namespace

// Ties the rows and the operation table to the runtime's type registry.
const rt::DataTypeDescriptor kButtonDescriptor = {
    .name = "\xB0\xB4\xC5\xA5", // 按钮
    .englishName = "Button",
    .flags = rt::typeflag::kWindowUnit | rt::typeflag::kPushButton | rt::typeflag::kBuiltIn,
    .propertyCount = static_cast<int32_t>(kProperties.size()),
    .properties = kProperties.data(),
    .interfaceEntry = &rt::InterfaceEntryOf<kOperations>,
};

} // namespace units
