// The window type's own properties (operations 4 and 6 of the window type): the
// fields of the window type data, applied to the live window where they show.

#include "runtime/Gbk.h"
#include "runtime/window/WindowUnit.h"

namespace rt {
namespace {

namespace wp = window_property;

std::string_view AsText(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
std::vector<std::byte> AsBytes(std::string_view s) {
    auto* p = reinterpret_cast<const std::byte*>(s.data());
    return {p, p + s.size()};
}
QString FromGbk(std::string_view gbk) {
    return QString::fromStdString(GbkToUtf8(gbk));
}

} // namespace

int32_t WindowUnit::SetTypeProperty(int32_t typeProperty, const PropertyValue& value) {
    const int32_t word = static_cast<int32_t>(value.word);
    const bool flag = value.word != 0;
    switch (typeProperty + kCommonPropertyCount) {
    case wp::kTitle:
        data_.title = value.bytes;
        widget()->setWindowTitle(FromGbk(data_.title));
        // A caption appears or goes with the title when there is no control box.
        if (!data_.controlBox)
            ApplyStyle();
        break;
    case wp::kBorder:
        data_.border = static_cast<WindowBorder>(word);
        ApplyStyle();
        break;
    case wp::kKeptWord3:
        data_.keptWord3 = word;
        break;
    case wp::kBackgroundColour:
        data_.backgroundColour = static_cast<uint32_t>(value.word);
        ApplyBackground();
        break;
    case wp::kMaximiseBox:
        data_.maximiseBox = flag;
        ApplyStyle();
        break;
    case wp::kMinimiseBox:
        data_.minimiseBox = flag;
        ApplyStyle();
        break;
    case wp::kControlBox:
        data_.controlBox = flag;
        ApplyStyle();
        break;
    case wp::kStartPosition:
        data_.startPosition = static_cast<StartPosition>(word);
        break;
    case wp::kCloseAllowed:
        data_.closeAllowed = flag;
        ApplyStyle();
        break;
    case wp::kSoundPlayMode:
        data_.soundPlayMode = static_cast<SoundPlayMode>(word);
        break;
    case wp::kEnterMovesFocus:
        data_.enterMovesFocus = flag;
        break;
    case wp::kEscCloses:
        data_.escCloses = flag;
        break;
    case wp::kF1Help:
        data_.f1Help = flag;
        break;
    case wp::kHelpContext:
        data_.helpContext = word;
        break;
    case wp::kShowInTaskbar:
        data_.showInTaskbar = flag;
        break;
    case wp::kDragByClientArea:
        data_.dragByClientArea = flag;
        break;
    case wp::kKeptWord17:
        data_.keptWord17 = word;
        break;
    case wp::kAlwaysOnTop:
        data_.alwaysOnTop = flag;
        ApplyStyle();
        break;
    case wp::kKeptWord19:
        data_.keptWord19 = word;
        break;
    case wp::kWindowClassName:
        data_.windowClassName = value.bytes;
        break;
    case wp::kBackgroundPicture:
        data_.backgroundPicture = AsBytes(value.bytes);
        break;
    case wp::kIcon:
        data_.icon = AsBytes(value.bytes);
        ApplyIcon();
        break;
    case wp::kBackgroundSound:
        data_.backgroundSound = AsBytes(value.bytes);
        break;
    case wp::kHelpFile:
        data_.helpFile = value.bytes;
        break;
    default:
        break;
    }
    return 0;
}

PropertyValue WindowUnit::GetTypeProperty(int32_t typeProperty) const {
    auto word = [](int64_t v) { return PropertyValue{static_cast<uint32_t>(v), {}}; };
    auto bytes = [](std::string_view s) { return PropertyValue{0, std::string(s)}; };
    switch (typeProperty + kCommonPropertyCount) {
    case wp::kTitle:
        return bytes(data_.title);
    case wp::kBorder:
        return word(static_cast<int32_t>(data_.border));
    case wp::kKeptWord3:
        return word(data_.keptWord3);
    case wp::kBackgroundColour:
        return word(data_.backgroundColour);
    case wp::kMaximiseBox:
        return word(data_.maximiseBox);
    case wp::kMinimiseBox:
        return word(data_.minimiseBox);
    case wp::kControlBox:
        return word(data_.controlBox);
    case wp::kStartPosition:
        return word(static_cast<int32_t>(data_.startPosition));
    case wp::kCloseAllowed:
        return word(data_.closeAllowed);
    case wp::kSoundPlayMode:
        return word(static_cast<int32_t>(data_.soundPlayMode));
    case wp::kEnterMovesFocus:
        return word(data_.enterMovesFocus);
    case wp::kEscCloses:
        return word(data_.escCloses);
    case wp::kF1Help:
        return word(data_.f1Help);
    case wp::kHelpContext:
        return word(data_.helpContext);
    case wp::kShowInTaskbar:
        return word(data_.showInTaskbar);
    case wp::kDragByClientArea:
        return word(data_.dragByClientArea);
    case wp::kKeptWord17:
        return word(data_.keptWord17);
    case wp::kAlwaysOnTop:
        return word(data_.alwaysOnTop);
    case wp::kKeptWord19:
        return word(data_.keptWord19);
    case wp::kWindowClassName:
        return bytes(data_.windowClassName);
    case wp::kBackgroundPicture:
        return bytes(AsText(data_.backgroundPicture));
    case wp::kIcon:
        return bytes(AsText(data_.icon));
    case wp::kBackgroundSound:
        return bytes(AsText(data_.backgroundSound));
    case wp::kHelpFile:
        return bytes(data_.helpFile);
    default:
        return {};
    }
}

} // namespace rt
