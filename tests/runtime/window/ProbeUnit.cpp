/*
 * Implements the probe unit type that the window tests load: seven type properties, operation
 * handlers that store each written value in a ProbeUnit field and answer it back, and seven type
 * descriptors that differ in flags and operation table. Creation goes through each table's
 * op::kCreate entry. It builds a ProbeUnit from type data (an options word followed by a GBK
 * caption), appends the unit to Creations, and links the button's click to event 0. The options
 * word also switches default-button behaviour, key claiming and the event 7 raised while loading.
 * ProbeLibrary packs the descriptors into one static library record.
 */
#include "ProbeUnit.h"

#include "runtime/Gbk.h"
#include "runtime/PropertyTable.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowUnit.h"

#include <QPushButton>

#include <array>
#include <cstring>
#include <variant>

namespace window_tests {
namespace {

using namespace rt;

// The probe's own properties; PropertyChanged and GetProperty below serve them.
constexpr PropertyRow<std::monostate> kProbeRows[] = {
    {probe_property::kCaption, "Caption", kind::kText, {}},
    {probe_property::kNumber, "Number", kind::kInteger, {}},
    {probe_property::kNumberIsOne, "NumberIsOne", kind::kBool, {}},
    {probe_property::kReal, "Real", kind::kNumber, {}},
    {probe_property::kFont, "Font", kind::kFont, {}},
    {probe_property::kBlob, "Blob", kind::kBlock1010, {}},
    {probe_property::kRecreate, "Recreate", kind::kInteger, {}},
};
// Built once from kProbeRows; Descriptor points every probe type at the same table.
constexpr auto kProbeProperties = PropertyDescriptors(kProbeRows);

ProbeUnit& Probe(UnitObject& unit) { return static_cast<ProbeUnit&>(unit); }

// withWidget is false only for the function unit, which gets no QPushButton. With kRaiseOnLoad,
// event 7 is raised here with argument 1, and again with 2 when UnitLoaded arrives, so tests can
// tell the two moments apart.
UnitObject* CreateWith(const UnitCreateInfo& info, bool withWidget) {
    auto* probe = new ProbeUnit(info, withWidget);
    Creations().push_back({info.unitId, info.controlId});
    if (probe->options & probe_option::kRaiseOnLoad)
        probe->RaiseEvent(7, {1});
    return probe;
}

UnitObject* Create(const UnitCreateInfo& info) { return CreateWith(info, true); }
UnitObject* CreateFunction(const UnitCreateInfo& info) { return CreateWith(info, false); }
// The type-3 probe's creation fails every time, because this returns null.
UnitObject* CreateFailing(const UnitCreateInfo&) { return nullptr; }

int32_t PropertyChanged(UnitObject& unit, int32_t typeProperty, const PropertyValue& v) {
    ProbeUnit& p = Probe(unit);
    // typeProperty is counted after the common properties; adding kCommonPropertyCount brings it
    // back to the probe_property numbering. kNumberIsOne has no case here, so writing it changes
    // nothing.
    switch (typeProperty + kCommonPropertyCount) {
    case probe_property::kCaption:
        p.caption = v.bytes;
        // Function units have no button, so only the stored caption changes. The button shows the
        // text converted from GBK to UTF-8.
        if (p.button())
            p.button()->setText(QString::fromStdString(GbkToUtf8(p.caption)));
        return 0;
    case probe_property::kNumber:
        // Keeps only the low 32 bits: a write of 0xFFFFFFFF00000002 stores 2.
        p.number = static_cast<int32_t>(v.word);
        return 0;
    case probe_property::kReal:
        // The double travels as its bit pattern in the 64-bit word. Copying the bits with memcpy,
        // instead of converting the value, lets -2.5 round-trip exactly.
        std::memcpy(&p.real, &v.word, sizeof p.real);
        return 0;
    case probe_property::kFont:
        LogicalFont::FromBytes(v.bytes, p.font);
        return 0;
    case probe_property::kBlob:
        p.blob = v.bytes;
        return 0;
    case probe_property::kRecreate:
        p.recreate = static_cast<int32_t>(v.word);
        // Answering 1 asks the runtime to recreate the unit; every other property answers 0.
        return 1;
    default:
        return 0;
    }
}

// Rebuilds the type data from the current options and caption. A recreated probe takes its caption
// from this image.
std::vector<std::byte> GetAllData(const UnitObject& unit) {
    const ProbeUnit& p = static_cast<const ProbeUnit&>(unit);
    return ProbeTypeData(p.options, p.caption);
}

PropertyValue GetProperty(UnitObject& unit, int32_t typeProperty) {
    ProbeUnit& p = Probe(unit);
    switch (typeProperty + kCommonPropertyCount) {
    case probe_property::kCaption:
        return {0, p.caption};
    case probe_property::kNumber:
    case probe_property::kNumberIsOne:
        // kNumberIsOne answers the raw number. Its bool kind makes the reported value 1 only when
        // the number is 1, so a number of 2 reads as 0.
        return {static_cast<uint32_t>(p.number), {}};
    case probe_property::kReal: {
        uint64_t word;
        std::memcpy(&word, &p.real, sizeof word);
        return {word, {}};
    }
    case probe_property::kFont:
        return {0, p.font.bytes()};
    case probe_property::kBlob:
        return {0, p.blob};
    case probe_property::kRecreate:
        return {static_cast<uint32_t>(p.recreate), {}};
    default:
        return {};
    }
}

bool ClaimsKey(UnitObject& unit, int32_t) { return Probe(unit).options & probe_option::kClaimsKeys; }
bool IsDefaultButton(UnitObject& unit) { return Probe(unit).options & probe_option::kDefaultButton; }
// Counts key presses only, and returns false every time.
bool OfferMessage(UnitObject& unit, QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        ++Probe(unit).offered;
    return false;
}

const OperationEntry kOperations[] = {
    {op::kCreate, AsOperation(op::Create(&Create))},
    {op::kPropertyChanged, AsOperation(op::PropertyChanged(&PropertyChanged))},
    {op::kGetAllData, AsOperation(op::GetAllData(&GetAllData))},
    {op::kGetProperty, AsOperation(op::GetProperty(&GetProperty))},
    {op::kClaimsKey, AsOperation(op::ClaimsKey(&ClaimsKey))},
    {op::kIsDefaultButton, AsOperation(op::IsDefaultButton(&IsDefaultButton))},
    {op::kOfferMessage, AsOperation(op::OfferMessage(&OfferMessage))},
};
// A function unit has no widget, so its table holds only creation and property access, without
// key, default-button or data-image operations.
const OperationEntry kFunctionOperations[] = {
    {op::kCreate, AsOperation(op::Create(&CreateFunction))},
    {op::kPropertyChanged, AsOperation(op::PropertyChanged(&PropertyChanged))},
    {op::kGetProperty, AsOperation(op::GetProperty(&GetProperty))},
};
const OperationEntry kFailingOperations[] = {
    {op::kCreate, AsOperation(op::Create(&CreateFailing))},
};

constexpr uint32_t kProbeFlags = typeflag::kWindowUnit | typeflag::kPushButton;

DataTypeDescriptor Descriptor(uint32_t flags, UnitInterfaceEntry entry) {
    DataTypeDescriptor d;
    d.name = "probe";
    d.englishName = "probe";
    d.flags = flags;
    d.propertyCount = static_cast<int32_t>(kProbeProperties.size());
    d.properties = kProbeProperties.data();
    d.interfaceEntry = entry;
    return d;
}

// Position in this array gives the type number in library 2, from 1 to 7, matching the kProbe*
// constants. Type 3 shares kProbeFlags but fails creation.
const std::array<DataTypeDescriptor, 7> kProbeTypes = {
    Descriptor(kProbeFlags, &InterfaceEntryOf<kOperations>),
    Descriptor(typeflag::kWindowUnit | typeflag::kFunctionUnit, &InterfaceEntryOf<kFunctionOperations>),
    Descriptor(kProbeFlags, &InterfaceEntryOf<kFailingOperations>),
    Descriptor(typeflag::kWindowUnit | typeflag::kOffersMessages, &InterfaceEntryOf<kOperations>),
    Descriptor(typeflag::kWindowUnit | typeflag::kNoFocus, &InterfaceEntryOf<kOperations>),
    Descriptor(typeflag::kBuiltIn, &InterfaceEntryOf<kOperations>),
    Descriptor(typeflag::kWindowUnit | typeflag::kOptionButton, &InterfaceEntryOf<kOperations>),
};

const LibraryInfo kProbeInfo = {"probe", "probe", 1, 0, 0, 0, static_cast<int32_t>(kProbeTypes.size()), 0};

} // namespace

// Layout: four bytes of options in native byte order, then the caption bytes with no terminator.
// An empty caption gives exactly four bytes.
std::vector<std::byte> ProbeTypeData(uint32_t options, std::string_view captionGbk) {
    std::vector<std::byte> data(4 + captionGbk.size());
    std::memcpy(data.data(), &options, 4);
    std::memcpy(data.data() + 4, captionGbk.data(), captionGbk.size());
    return data;
}

ProbeUnit::ProbeUnit(const UnitCreateInfo& info, bool withWidget)
    : UnitObject(info, withWidget ? new QPushButton(info.parent) : nullptr), createStyle(info.style) {
    // Type data shorter than four bytes leaves options at 0 and the caption empty.
    if (info.typeData.size() >= 4) {
        std::memcpy(&options, info.typeData.data(), 4);
        caption.assign(reinterpret_cast<const char*>(info.typeData.data()) + 4, info.typeData.size() - 4);
    }
    if (QPushButton* b = button()) {
        b->setObjectName(QString::number(info.unitId, 16));
        b->setText(QString::fromStdString(GbkToUtf8(caption)));
        b->setGeometry(info.left, info.top, info.width, info.height);
        b->setEnabled(!(info.style & style::kDisabled));
        // A click raises event 0 on this unit. The connection's context is the button, so it ends
        // when the button goes.
        QObject::connect(b, &QPushButton::clicked, b, [this] { RaiseEvent(0); });
    }
}

QPushButton* ProbeUnit::button() const { return static_cast<QPushButton*>(widget()); }

void ProbeUnit::OnPrivateMessage(PrivateMessage message) {
    // Logs every private message in arrival order for tests to inspect.
    messages.push_back(message);
    if (message == PrivateMessage::UnitLoaded && (options & probe_option::kRaiseOnLoad))
        RaiseEvent(7, {2});
}

const LibraryRecord& ProbeLibrary() {
    // Built on the first call and shared by every later one.
    static const LibraryRecord record = MakeLibraryRecord(kProbeInfo, kProbeTypes.data(), nullptr, nullptr);
    return record;
}

std::vector<Creation>& Creations() {
    // A single static list kept for the whole test process, not per program.
    static std::vector<Creation> creations;
    return creations;
}

} // namespace window_tests
