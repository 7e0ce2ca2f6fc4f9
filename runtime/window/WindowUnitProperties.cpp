// The window type's own properties (operations 4 and 6 of the window type): one row per
// property says where it is kept in the window type data, its kind for the descriptor,
// and what a change of it shows on the live window.

#include "runtime/Gbk.h"
#include "runtime/PropertyField.h"
#include "runtime/window/WindowUnit.h"

#include <array>

namespace rt {
namespace {

namespace wp = window_property;
using D = WindowTypeData;

// What a change of the property shows on the live window.
enum class Shows : uint8_t {
    Nothing, // kept for the program and the stored data
    Title,
    Style,
    Background,
    Icon,
};

struct WindowProperty {
    int32_t index;
    PropertyMember<D, std::string, WindowBorder, int32_t, uint32_t, bool, StartPosition, SoundPlayMode,
                   std::vector<std::byte>>
        member;
    uint16_t kind;
    Shows shows;
};

constexpr WindowProperty kProperties[] = {
    {wp::kTitle, &D::title, kind::kText, Shows::Title},
    {wp::kBorder, &D::border, kind::kChoice, Shows::Style},
    {wp::kKeptWord3, &D::keptWord3, kind::kInteger, Shows::Nothing},
    {wp::kBackgroundColour, &D::backgroundColour, kind::kColour, Shows::Background},
    {wp::kMaximiseBox, &D::maximiseBox, kind::kBool, Shows::Style},
    {wp::kMinimiseBox, &D::minimiseBox, kind::kBool, Shows::Style},
    {wp::kControlBox, &D::controlBox, kind::kBool, Shows::Style},
    {wp::kStartPosition, &D::startPosition, kind::kChoice, Shows::Nothing},
    {wp::kCloseAllowed, &D::closeAllowed, kind::kBool, Shows::Style},
    {wp::kSoundPlayMode, &D::soundPlayMode, kind::kChoice, Shows::Nothing},
    {wp::kEnterMovesFocus, &D::enterMovesFocus, kind::kBool, Shows::Nothing},
    {wp::kEscCloses, &D::escCloses, kind::kBool, Shows::Nothing},
    {wp::kF1Help, &D::f1Help, kind::kBool, Shows::Nothing},
    {wp::kHelpContext, &D::helpContext, kind::kInteger, Shows::Nothing},
    {wp::kShowInTaskbar, &D::showInTaskbar, kind::kBool, Shows::Nothing},
    {wp::kDragByClientArea, &D::dragByClientArea, kind::kBool, Shows::Nothing},
    {wp::kKeptWord17, &D::keptWord17, kind::kInteger, Shows::Nothing},
    {wp::kAlwaysOnTop, &D::alwaysOnTop, kind::kBool, Shows::Style},
    {wp::kKeptWord19, &D::keptWord19, kind::kInteger, Shows::Nothing},
    {wp::kWindowClassName, &D::windowClassName, kind::kText, Shows::Nothing},
    {wp::kBackgroundPicture, &D::backgroundPicture, kind::kPicture, Shows::Nothing},
    {wp::kIcon, &D::icon, kind::kBlock1010, Shows::Icon},
    {wp::kBackgroundSound, &D::backgroundSound, kind::kBlock1012, Shows::Nothing},
    {wp::kHelpFile, &D::helpFile, kind::kText, Shows::Nothing},
};
constexpr size_t kOwnCount = wp::kCount - kCommonPropertyCount;
static_assert(std::size(kProperties) == kOwnCount);
constexpr bool RowsInPropertyOrder() {
    for (size_t i = 0; i < kOwnCount; ++i)
        if (kProperties[i].index != static_cast<int32_t>(kCommonPropertyCount + i))
            return false;
    return true;
}
static_assert(RowsInPropertyOrder());

const WindowProperty* Find(int32_t typeProperty) {
    if (typeProperty < 0 || static_cast<size_t>(typeProperty) >= kOwnCount)
        return nullptr;
    return &kProperties[typeProperty];
}

} // namespace

constinit const std::array<PropertyDescriptor, window_property::kCount> kWindowPropertyDescriptors = [] {
    std::array<PropertyDescriptor, kOwnCount> own{};
    for (size_t i = 0; i < kOwnCount; ++i)
        own[i] = MakeProperty(kProperties[i].kind);
    return WithCommonProperties(own);
}();

int32_t WindowUnit::SetTypeProperty(int32_t typeProperty, const PropertyValue& value) {
    const WindowProperty* property = Find(typeProperty);
    if (!property)
        return 0;
    StoreProperty(data_, property->member, value);
    switch (property->shows) {
    case Shows::Nothing:
        break;
    case Shows::Title:
        widget()->setWindowTitle(QString::fromStdString(GbkToUtf8(data_.title)));
        // A caption appears or goes with the title when there is no control box.
        if (!data_.controlBox)
            ApplyStyle();
        break;
    case Shows::Style:
        ApplyStyle();
        break;
    case Shows::Background:
        ApplyBackground();
        break;
    case Shows::Icon:
        ApplyIcon();
        break;
    }
    return 0;
}

PropertyValue WindowUnit::GetTypeProperty(int32_t typeProperty) const {
    const WindowProperty* property = Find(typeProperty);
    return property ? LoadProperty<PropertyValue>(data_, property->member) : PropertyValue{};
}

} // namespace rt
