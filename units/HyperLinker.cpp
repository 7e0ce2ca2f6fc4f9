/*
 * Implements the hyperlink box unit on top of HyperLinkerData and HyperLinkerWidget. Create reads
 * the stored block, builds the widget from the creation info and connects its press callback to
 * openLink, which turns the current address into a URL and passes it to the replaceable opener. A
 * property write looks up its row in kRows, stores the value into data_, and then refreshes only
 * the part of the widget that the row's Change names. The descriptor at the end gives the runtime
 * create, property change, whole-data read and property read as operation entries.
 */
#include "HyperLinker.h"

#include "CoreUnitBlock.h"
#include "CoreUnitProperties.h"
#include "HyperLinkerWidget.h"

#include "runtime/PropertyTable.h"
#include "runtime/window/QtColour.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPalette>

namespace units {
namespace {

// Converts the application palette's highlight colour to the runtime's colour value; it becomes
// the hover colour only for a unit created from an empty block.
uint32_t SystemHighlight() { return rt::ToColourRef(QApplication::palette().color(QPalette::Highlight)); }

// What a change of a property does to the widget: texts, the kind and the colours
// change what it shows.
enum class Change : uint8_t { Shown, Border, Font };
using D = HyperLinkerData;
namespace K = rt::kind;
// Own properties come after the common ones, so rows are keyed by kOwn plus the type property
// number, and every lookup adds kOwn in the same way.
constexpr int32_t kOwn = rt::kCommonPropertyCount;

// Properties 8 to 17, numbered by HyperLinkerData::Property.
constexpr rt::PropertyRow<rt::Kept<D, Change>> kRows[] = {
    {kOwn + D::LinkCaption, "LinkCaption", K::kText, {&D::caption, Change::Shown}},
    {kOwn + D::LinkKind, "LinkKind", K::kChoice, {&D::kind, Change::Shown, 0, D::Web}},
    {kOwn + D::MailAddress, "MailAddress", K::kText, {&D::mailAddress, Change::Shown}},
    {kOwn + D::LinkAddress, "LinkAddress", K::kText, {&D::linkAddress, Change::Shown}},
    {kOwn + D::LinkColor, "LinkColor", K::kColour, {&D::linkColor, Change::Shown}},
    {kOwn + D::VisitedColor, "VisitedColor", K::kColour, {&D::visitedColor, Change::Shown}},
    {kOwn + D::HoverColor, "HoverColor", K::kColour, {&D::hoverColor, Change::Shown}},
    {kOwn + D::LinkBackColor, "LinkBackColor", K::kColour, {&D::backColor, Change::Shown}},
    {kOwn + D::LinkBorder, "LinkBorder", K::kChoice, {&D::border, Change::Border, 0, D::kMaxBorder}},
    {kOwn + D::LinkFont, "LinkFont", K::kFont, {&D::font, Change::Font}},
};

} // namespace

// Returns the answer of QDesktopServices::openUrl; this default ignores the context pointer.
bool LinkOpener::OpenWithDesktop(void*, const QUrl& url) { return QDesktopServices::openUrl(url); }

HyperLinker::HyperLinker(const rt::UnitCreateInfo& info, HyperLinkerWidget* widget, HyperLinkerData data)
    : UnitObject(info, widget), data_(std::move(data)) {}

rt::UnitObject* HyperLinker::Create(const rt::UnitCreateInfo& info) {
    std::optional<HyperLinkerData> data = ReadHyperLinkerData(info.typeData, SystemHighlight());
    // A block that cannot be read yields null before any widget exists, so a failed Create leaves
    // nothing behind.
    if (!data)
        return nullptr;
    auto* widget = new HyperLinkerWidget(info.parent);
    widget->setGeometry(info.left, info.top, info.width, info.height);
    // The style bits map directly: the disabled bit clears enabled, and the box shows only when
    // the visible bit is set.
    widget->setEnabled((info.style & rt::style::kDisabled) == 0);
    widget->setVisible((info.style & rt::style::kVisible) != 0);
    auto* unit = new HyperLinker(info, widget, std::move(*data));
    // The callback holds the unit pointer, so each left press on this widget reaches that unit's
    // openLink.
    widget->onPressed = [unit] { unit->openLink(); };
    // The new widget starts with default looks; these calls copy the loaded font, border, colours
    // and shown text into it before the unit is returned.
    widget->setFont(FontFromBlock(unit->data_.font));
    widget->setBorder(unit->data_.border);
    unit->applyColours();
    unit->applyText();
    return unit;
}

// The cast holds because the constructor is private and Create always passes it a
// HyperLinkerWidget.
HyperLinkerWidget* HyperLinker::link() const { return static_cast<HyperLinkerWidget*>(widget()); }

bool HyperLinker::visited() const { return link()->visited(); }

QUrl HyperLinker::targetUrl() const {
    const std::string& address = data_.address();
    // An empty address gives an empty QUrl, which openLink treats as nothing to open.
    if (address.empty())
        return {};
    QString target = FromGbk(address);
    if (data_.kind == HyperLinkerData::Web)
        return QUrl::fromUserInput(target);
    return QUrl(QStringLiteral("mailto:") + target, QUrl::TolerantMode);
}

bool HyperLinker::openLink() {
    QUrl url = targetUrl();
    // An invalid or empty URL clears visited and raises no event, since nothing was offered to the
    // opener.
    if (!url.isValid() || url.isEmpty()) {
        link()->setVisited(false);
        return false;
    }
    const bool opened = opener_.open(opener_.context, url);
    // Visited follows the latest attempt: a success shows the visited colour, and a failure
    // returns the text to the link colour and raises kLinkNotOpenedEvent.
    link()->setVisited(opened);
    if (!opened)
        RaiseEvent(kLinkNotOpenedEvent);
    return opened;
}

void HyperLinker::applyText() {
    // The shown text depends on the kind as well as the caption, because an empty caption shows
    // the kind's address.
    link()->setDisplayText(FromGbk(data_.caption.empty() ? data_.address() : data_.caption));
}

void HyperLinker::applyColours() {
    // All four colours go to the widget together, which costs one repaint per call.
    link()->setColours({ColourFromValue(data_.linkColor), ColourFromValue(data_.visitedColor),
                        ColourFromValue(data_.hoverColor), ColourFromValue(data_.backColor)});
}

int32_t HyperLinker::setProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    const auto* row = rt::FindProperty(kRows, kOwn + typeProperty);
    // Unknown property numbers change nothing and still answer 0, as every write does.
    if (!row)
        return 0;
    // StoreKept writes the value into the data_ member the row points to; the switch then
    // refreshes only what that row's Change affects.
    rt::StoreKept(data_, *row, value);
    switch (row->serve.change) {
    case Change::Shown:
        // The shown text follows the caption, or the address while the caption is empty.
        applyText();
        // Colours are refreshed here as well because Shown groups the colour rows with the text
        // and kind rows.
        applyColours();
        break;
    case Change::Border:
        link()->setBorder(data_.border);
        break;
    case Change::Font:
        // paintEvent draws with font(), so the new font shows on the repaint queued next.
        link()->setFont(FontFromBlock(data_.font));
        link()->update();
        break;
    }
    return 0;
}

rt::PropertyValue HyperLinker::property(int32_t typeProperty) const {
    const auto* row = rt::FindProperty(kRows, kOwn + typeProperty);
    // An unknown number reads as an empty PropertyValue rather than failing.
    return row ? rt::LoadKept<rt::PropertyValue>(data_, *row) : rt::PropertyValue{};
}

// --- Descriptor -------------------------------------------------------------------------

namespace {

// These adapters recover the HyperLinker from the runtime's UnitObject reference and forward to
// its members, which gives the operation table plain functions.
int32_t PropertyChanged(rt::UnitObject& unit, int32_t typeProperty, const rt::PropertyValue& value) {
    return static_cast<HyperLinker&>(unit).setProperty(typeProperty, value);
}
std::vector<std::byte> GetAllData(const rt::UnitObject& unit) {
    // This writes the layout that ReadHyperLinkerData reads, so a saved unit can be recreated
    // through Create.
    return WriteHyperLinkerData(static_cast<const HyperLinker&>(unit).data());
}
rt::PropertyValue GetProperty(rt::UnitObject& unit, int32_t typeProperty) {
    return static_cast<HyperLinker&>(unit).property(typeProperty);
}

constexpr auto kProperties = rt::PropertyDescriptors(kRows);
// Ties the table to the property enum: the descriptors must cover the common properties and every
// own property up to LinkFont, which is 9, so kOwn + 10 entries in all.
static_assert(kProperties.size() == kOwn + D::LinkFont + 1);

// Not constexpr: an operation address is a cast function pointer.
const rt::OperationEntry kOperations[] = {
    {rt::op::kCreate, rt::AsOperation(&HyperLinker::Create)},
    {rt::op::kPropertyChanged, rt::AsOperation(&PropertyChanged)},
    {rt::op::kGetAllData, rt::AsOperation(&GetAllData)},
    {rt::op::kGetProperty, rt::AsOperation(&GetProperty)},
};

} // namespace

// Names the type, sets the window-unit, no-focus and built-in flags, and points the runtime at the
// property descriptors and the operation table.
const rt::DataTypeDescriptor kHyperLinkerDescriptor = {
    .name = "\xB3\xAC\xBC\xB6\xC1\xB4\xBD\xD3\xBF\xF2", // 超级链接框
    .englishName = "HyperLinker",
    .flags = rt::typeflag::kWindowUnit | rt::typeflag::kNoFocus | rt::typeflag::kBuiltIn,
    .propertyCount = static_cast<int32_t>(kProperties.size()),
    .properties = kProperties.data(),
    .interfaceEntry = &rt::InterfaceEntryOf<kOperations>,
};

} // namespace units
