// The window type's own properties (operations 4 and 6 of the window type): one row per
// property says its number, name and kind, where it is kept in the window type data, and
// what a change of it shows on the live window.

#include "runtime/Gbk.h"
#include "runtime/PropertyTable.h"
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

using Member = KeptMember<D, std::string, WindowBorder, int32_t, uint32_t, bool, StartPosition, SoundPlayMode,
                          std::vector<std::byte>>;
using Row = PropertyRow<Kept<D, Shows, ReadKept, Member>>;

// Properties 8 to 31.
constexpr Row kRows[] = {
    {wp::kTitle, "Title", kind::kText, {&D::title, Shows::Title}},
    {wp::kBorder, "Border", kind::kChoice, {&D::border, Shows::Style}},
    {wp::kKeptWord3, "KeptWord3", kind::kInteger, {&D::keptWord3, Shows::Nothing}},
    {wp::kBackgroundColour, "BackgroundColour", kind::kColour, {&D::backgroundColour, Shows::Background}},
    {wp::kMaximiseBox, "MaximiseBox", kind::kBool, {&D::maximiseBox, Shows::Style}},
    {wp::kMinimiseBox, "MinimiseBox", kind::kBool, {&D::minimiseBox, Shows::Style}},
    {wp::kControlBox, "ControlBox", kind::kBool, {&D::controlBox, Shows::Style}},
    {wp::kStartPosition, "StartPosition", kind::kChoice, {&D::startPosition, Shows::Nothing}},
    {wp::kCloseAllowed, "CloseAllowed", kind::kBool, {&D::closeAllowed, Shows::Style}},
    {wp::kSoundPlayMode, "SoundPlayMode", kind::kChoice, {&D::soundPlayMode, Shows::Nothing}},
    {wp::kEnterMovesFocus, "EnterMovesFocus", kind::kBool, {&D::enterMovesFocus, Shows::Nothing}},
    {wp::kEscCloses, "EscCloses", kind::kBool, {&D::escCloses, Shows::Nothing}},
    {wp::kF1Help, "F1Help", kind::kBool, {&D::f1Help, Shows::Nothing}},
    {wp::kHelpContext, "HelpContext", kind::kInteger, {&D::helpContext, Shows::Nothing}},
    {wp::kShowInTaskbar, "ShowInTaskbar", kind::kBool, {&D::showInTaskbar, Shows::Nothing}},
    {wp::kDragByClientArea, "DragByClientArea", kind::kBool, {&D::dragByClientArea, Shows::Nothing}},
    {wp::kKeptWord17, "KeptWord17", kind::kInteger, {&D::keptWord17, Shows::Nothing}},
    {wp::kAlwaysOnTop, "AlwaysOnTop", kind::kBool, {&D::alwaysOnTop, Shows::Style}},
    {wp::kKeptWord19, "KeptWord19", kind::kInteger, {&D::keptWord19, Shows::Nothing}},
    {wp::kWindowClassName, "WindowClassName", kind::kText, {&D::windowClassName, Shows::Nothing}},
    {wp::kBackgroundPicture, "BackgroundPicture", kind::kPicture, {&D::backgroundPicture, Shows::Nothing}},
    {wp::kIcon, "Icon", kind::kBlock1010, {&D::icon, Shows::Icon}},
    {wp::kBackgroundSound, "BackgroundSound", kind::kBlock1012, {&D::backgroundSound, Shows::Nothing}},
    {wp::kHelpFile, "HelpFile", kind::kText, {&D::helpFile, Shows::Nothing}},
};

} // namespace

constinit const std::array<PropertyDescriptor, window_property::kCount> kWindowPropertyDescriptors =
    PropertyDescriptors(kRows);

int32_t WindowUnit::SetTypeProperty(int32_t typeProperty, const PropertyValue& value) {
    const Row* row = FindProperty(kRows, kCommonPropertyCount + typeProperty);
    if (!row)
        return 0;
    StoreKept(data_, *row, value);
    switch (row->serve.change) {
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
    const Row* row = FindProperty(kRows, kCommonPropertyCount + typeProperty);
    return row ? LoadKept<PropertyValue>(data_, *row) : PropertyValue{};
}

} // namespace rt
