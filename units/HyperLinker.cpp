#include "HyperLinker.h"

#include "CoreUnitBlock.h"
#include "CoreUnitProperties.h"
#include "HyperLinkerWidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPalette>

namespace units {
namespace {

uint32_t SystemHighlight() { return ValueFromColour(QApplication::palette().color(QPalette::Highlight)); }

} // namespace

bool LinkOpener::OpenWithDesktop(void*, const QUrl& url) { return QDesktopServices::openUrl(url); }

HyperLinker::HyperLinker(const rt::UnitCreateInfo& info, HyperLinkerWidget* widget, HyperLinkerData data)
    : UnitObject(info, widget), data_(std::move(data)) {}

rt::UnitObject* HyperLinker::Create(const rt::UnitCreateInfo& info) {
    std::optional<HyperLinkerData> data = ReadHyperLinkerData(info.typeData, SystemHighlight());
    if (!data)
        return nullptr;
    auto* widget = new HyperLinkerWidget(info.parent);
    widget->setGeometry(info.left, info.top, info.width, info.height);
    widget->setEnabled((info.style & rt::style::kDisabled) == 0);
    widget->setVisible((info.style & rt::style::kVisible) != 0);
    auto* unit = new HyperLinker(info, widget, std::move(*data));
    widget->onPressed = [unit] { unit->openLink(); };
    widget->setFont(FontFromBlock(unit->data_.font));
    widget->setBorder(unit->data_.border);
    unit->applyColours();
    unit->applyText();
    return unit;
}

HyperLinkerWidget* HyperLinker::link() const { return static_cast<HyperLinkerWidget*>(widget()); }

bool HyperLinker::visited() const { return link()->visited(); }

QUrl HyperLinker::targetUrl() const {
    const std::string& address = data_.address();
    if (address.empty())
        return {};
    QString target = FromGbk(address);
    if (data_.kind == HyperLinkerData::Web)
        return QUrl::fromUserInput(target);
    return QUrl(QStringLiteral("mailto:") + target, QUrl::TolerantMode);
}

bool HyperLinker::openLink() {
    QUrl url = targetUrl();
    if (!url.isValid() || url.isEmpty()) {
        link()->setVisited(false);
        return false;
    }
    const bool opened = opener_.open(opener_.context, url);
    link()->setVisited(opened);
    if (!opened)
        RaiseEvent(kLinkNotOpenedEvent);
    return opened;
}

void HyperLinker::applyText() {
    link()->setDisplayText(FromGbk(data_.caption.empty() ? data_.address() : data_.caption));
}

void HyperLinker::applyColours() {
    link()->setColours({ColourFromValue(data_.linkColor), ColourFromValue(data_.visitedColor),
                        ColourFromValue(data_.hoverColor), ColourFromValue(data_.backColor)});
}

int32_t HyperLinker::setProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    auto word = static_cast<uint32_t>(value.word);
    switch (typeProperty) {
    case HyperLinkerData::LinkCaption:
        data_.caption = value.bytes;
        break;
    case HyperLinkerData::LinkKind:
        data_.kind = ClampChoice(static_cast<int32_t>(word), HyperLinkerData::Web);
        break;
    case HyperLinkerData::MailAddress:
        data_.mailAddress = value.bytes;
        break;
    case HyperLinkerData::LinkAddress:
        data_.linkAddress = value.bytes;
        break;
    case HyperLinkerData::LinkColor:
        data_.linkColor = word;
        break;
    case HyperLinkerData::VisitedColor:
        data_.visitedColor = word;
        break;
    case HyperLinkerData::HoverColor:
        data_.hoverColor = word;
        break;
    case HyperLinkerData::LinkBackColor:
        data_.backColor = word;
        break;
    case HyperLinkerData::LinkBorder:
        data_.border = ClampChoice(static_cast<int32_t>(word), HyperLinkerData::kMaxBorder);
        link()->setBorder(data_.border);
        return 0;
    case HyperLinkerData::LinkFont:
        data_.font = value.bytes;
        link()->setFont(FontFromBlock(data_.font));
        link()->update();
        return 0;
    default:
        return 0;
    }
    // The shown text follows the caption, or the address while the caption is empty.
    applyText();
    applyColours();
    return 0;
}

rt::PropertyValue HyperLinker::property(int32_t typeProperty) const {
    auto word = [](uint32_t v) { return rt::PropertyValue{v, {}}; };
    switch (typeProperty) {
    case HyperLinkerData::LinkCaption:
        return {0, data_.caption};
    case HyperLinkerData::LinkKind:
        return word(static_cast<uint32_t>(data_.kind));
    case HyperLinkerData::MailAddress:
        return {0, data_.mailAddress};
    case HyperLinkerData::LinkAddress:
        return {0, data_.linkAddress};
    case HyperLinkerData::LinkColor:
        return word(data_.linkColor);
    case HyperLinkerData::VisitedColor:
        return word(data_.visitedColor);
    case HyperLinkerData::HoverColor:
        return word(data_.hoverColor);
    case HyperLinkerData::LinkBackColor:
        return word(data_.backColor);
    case HyperLinkerData::LinkBorder:
        return word(static_cast<uint32_t>(data_.border));
    case HyperLinkerData::LinkFont:
        return {0, data_.font};
    default:
        return {};
    }
}

// --- Descriptor -------------------------------------------------------------------------

namespace {

int32_t PropertyChanged(rt::UnitObject& unit, int32_t typeProperty, const rt::PropertyValue& value) {
    return static_cast<HyperLinker&>(unit).setProperty(typeProperty, value);
}
std::vector<std::byte> GetAllData(const rt::UnitObject& unit) {
    return WriteHyperLinkerData(static_cast<const HyperLinker&>(unit).data());
}
rt::PropertyValue GetProperty(rt::UnitObject& unit, int32_t typeProperty) {
    return static_cast<HyperLinker&>(unit).property(typeProperty);
}

constexpr auto kProperties = UnitPropertyTable(std::array<uint16_t, 10>{
    rt::kind::kText, rt::kind::kChoice, rt::kind::kText, rt::kind::kText, rt::kind::kColour, rt::kind::kColour,
    rt::kind::kColour, rt::kind::kColour, rt::kind::kChoice, rt::kind::kFont});

// Not constexpr: an operation address is a cast function pointer.
const rt::OperationEntry kOperations[] = {
    {rt::op::kCreate, rt::AsOperation(&HyperLinker::Create)},
    {rt::op::kPropertyChanged, rt::AsOperation(&PropertyChanged)},
    {rt::op::kGetAllData, rt::AsOperation(&GetAllData)},
    {rt::op::kGetProperty, rt::AsOperation(&GetProperty)},
};

} // namespace

const rt::DataTypeDescriptor kHyperLinkerDescriptor = {
    .name = "\xB3\xAC\xBC\xB6\xC1\xB4\xBD\xD3\xBF\xF2", // 超级链接框
    .englishName = "HyperLinker",
    .flags = rt::typeflag::kWindowUnit | rt::typeflag::kNoFocus | rt::typeflag::kBuiltIn,
    .propertyCount = static_cast<int32_t>(kProperties.size()),
    .properties = kProperties.data(),
    .interfaceEntry = &rt::InterfaceEntryOf<kOperations>,
};

} // namespace units
