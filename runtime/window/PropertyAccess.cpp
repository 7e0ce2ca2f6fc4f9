// The property gates: GetUnitProperty and SetUnitProperty. Common properties are
// answered from the live widget when there is one and from the record otherwise;
// type properties go through the unit type's operations 4 and 6. A worker's call
// runs on the main thread before it returns.

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/PropertyTable.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/MenuItemProperties.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

namespace font_member {
// Member numbers for writing one part of a font property through SetUnitProperty. A negative
// member means a whole font value is given instead.
constexpr int32_t kAngle = 0;
constexpr int32_t kBold = 1;
constexpr int32_t kItalic = 2;
constexpr int32_t kUnderline = 3;
constexpr int32_t kStrikeOut = 4;
constexpr int32_t kSize = 5;
constexpr int32_t kFaceName = 6;
} // namespace font_member

// Width and height are kept within 0..32627.
constexpr int32_t kLargestExtent = 0x7F73;
// A face name of this length or more does not fit the record.
constexpr size_t kLongFaceMember = 32;

// Declared noreturn, so code after a Fail call runs only when its check passed. The message is
// converted to GBK before it is shown.
[[noreturn]] void Fail(const char* messageUtf8) { ShowRuntimeError(Gbk(messageUtf8), 0); }

// The gate passes a text as a pointer held in a 64-bit word. A null pointer reads as an empty
// text.
const char* TextOf(uint64_t value) {
    auto* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
    return p ? p : "";
}
// Both helpers allocate a new block and hand it back as a pointer word for the gate to return.
uint64_t NewText(std::string_view s) { return reinterpret_cast<uintptr_t>(NewTextBlock(s)); }
uint64_t NewBytes(std::string_view s) {
    return reinterpret_cast<uintptr_t>(NewByteSetBlock({reinterpret_cast<const uint8_t*>(s.data()), s.size()}));
}
// Rounds the logical vertical DPI, and falls back to 96 when there is no primary screen.
int ScreenDpiY() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

// The unit a property call addresses: its record and, when loaded, its object.
struct Target {
    // Null when the window is not loaded. records then points at the window model's stored
    // records, and no widget exists.
    LoadedWindow* live = nullptr;
    std::vector<TemplateRecord>* records = nullptr;
    size_t index = 0;
    TemplateRecord& record() const { return (*records)[index]; }
    UnitObject* unit() const { return live ? live->unitAt(index) : nullptr; }
    QWidget* widget() const { return unit() ? unit()->widget() : nullptr; }
    // Only the record at index 0 of a loaded window is the window unit.
    WindowUnit* windowUnit() const { return index == 0 && live ? live->window() : nullptr; }
};

// unitId 0 and kWindowRecordId both address the window's own record at index 0. Any other id is
// searched by record id, and the first match wins. Unloaded windows are answered from their stored
// model.
Target Find(uint32_t windowId, uint32_t unitId) {
    WindowEntry* entry = QtWindowSystem::Get().windows().find(windowId);
    if (!entry)
        Fail("未载入欲访问窗口组件所在的窗口");
    Target t;
    t.live = entry->live.get();
    t.records = t.live ? &t.live->records() : &entry->model.records;
    int32_t index = -1;
    if (unitId == 0 || unitId == kWindowRecordId)
        index = t.records->empty() ? -1 : 0;
    for (size_t i = 0; index < 0 && i < t.records->size(); ++i)
        if ((*t.records)[i].id == unitId)
            index = static_cast<int32_t>(i);
    if (index < 0)
        Fail("指定窗口或窗口组件不存在或尚未载入");
    t.index = static_cast<size_t>(index);
    return t;
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// --- The common properties -------------------------------------------------------------

// The rectangle of a unit: the live widget's (a window's outer one), else the stored one.
QRect Geometry(const Target& t, const UnitRecord& r) {
    // The window unit reports its outer geometry, so its Left and Top include the frame.
    QWidget* w = t.widget();
    return !w               ? QRect(r.left, r.top, r.width, r.height)
           : t.windowUnit() ? t.windowUnit()->OuterGeometry()
                            : w->geometry();
}
void MoveLive(const Target& t, int left, int top) {
    WindowUnit* window = t.windowUnit();
    window ? window->MoveOuter(left, top) : t.widget()->move(left, top);
}
void ResizeLive(const Target& t, int width, int height) {
    WindowUnit* window = t.windowUnit();
    window ? window->ResizeOuter(width, height) : t.widget()->resize(width, height);
}
int32_t WordOf(const PropertyValue& v) { return static_cast<int32_t>(v.word); }
PropertyValue Word(int32_t v) { return {static_cast<uint32_t>(v), {}}; }
PropertyValue Flag(bool on) { return {on ? 1u : 0u, {}}; }

PropertyValue GetLeft(const Target& t, const UnitRecord& r) { return Word(Geometry(t, r).x()); }
// The record keeps the requested value, while the other coordinate comes from the live rectangle.
// Setting Left to 10 on a widget at (30,40) moves it to (10,40).
void SetLeft(const Target& t, UnitRecord& r, const PropertyValue& v) {
    r.left = WordOf(v);
    if (t.widget())
        MoveLive(t, r.left, Geometry(t, r).y());
}
PropertyValue GetTop(const Target& t, const UnitRecord& r) { return Word(Geometry(t, r).y()); }
void SetTop(const Target& t, UnitRecord& r, const PropertyValue& v) {
    r.top = WordOf(v);
    if (t.widget())
        MoveLive(t, Geometry(t, r).x(), r.top);
}
PropertyValue GetWidth(const Target& t, const UnitRecord& r) { return Word(Geometry(t, r).width()); }
void SetWidth(const Target& t, UnitRecord& r, const PropertyValue& v) {
    // The clamp applies to both the record and the live widget: -5 stores 0, and 40000 stores
    // 32627.
    r.width = std::clamp(WordOf(v), 0, kLargestExtent);
    if (t.widget())
        ResizeLive(t, r.width, Geometry(t, r).height());
}
PropertyValue GetHeight(const Target& t, const UnitRecord& r) { return Word(Geometry(t, r).height()); }
void SetHeight(const Target& t, UnitRecord& r, const PropertyValue& v) {
    r.height = std::clamp(WordOf(v), 0, kLargestExtent);
    if (t.widget())
        ResizeLive(t, Geometry(t, r).width(), r.height);
}
PropertyValue GetTag(const Target&, const UnitRecord& r) { return {0, r.tag}; }
void SetTag(const Target&, UnitRecord& r, const PropertyValue& v) { r.tag = v.bytes; }
// A live widget answers isVisible(), which is false while any ancestor is hidden, even if its own
// flag is set.
PropertyValue GetVisible(const Target& t, const UnitRecord& r) {
    QWidget* w = t.widget();
    return Flag(w ? w->isVisible() : r.visible());
}
void SetVisible(const Target& t, UnitRecord& r, const PropertyValue& v) {
    SetFlag(r.flags, kUnitVisible, v.word != 0);
    if (QWidget* w = t.widget()) // a function unit has no widget and never shows
        w->setVisible(v.word != 0);
}
PropertyValue GetDisabled(const Target& t, const UnitRecord& r) {
    QWidget* w = t.widget();
    return Flag(w ? w->testAttribute(Qt::WA_Disabled) : r.disabled());
}
void SetDisabled(const Target& t, UnitRecord& r, const PropertyValue& v) {
    SetFlag(r.flags, kUnitDisabled, v.word != 0);
    if (QWidget* w = t.widget())
        w->setEnabled(v.word == 0);
}
PropertyValue GetMousePointer(const Target&, const UnitRecord& r) {
    return {0, std::string(reinterpret_cast<const char*>(r.mousePointer.data()), r.mousePointer.size())};
}
// The record takes the new bytes first, and ApplyMousePointer then applies the record's data to
// the loaded unit.
void SetMousePointer(const Target& t, UnitRecord& r, const PropertyValue& v) {
    auto* bytes = reinterpret_cast<const std::byte*>(v.bytes.data());
    r.mousePointer.assign(bytes, bytes + v.bytes.size());
    if (UnitObject* unit = t.unit())
        ApplyMousePointer(r, *unit);
}

// How the runtime serves a common property of a unit: read from its live widget or else its
// record, written to both.
struct CommonAccess {
    PropertyValue (*get)(const Target& t, const UnitRecord& r);
    void (*set)(const Target& t, UnitRecord& r, const PropertyValue& value);
};

// The eight properties every window unit starts with; widths and heights are kept within
// 0..32627.
constexpr PropertyRow<CommonAccess> kCommonRows[] = {
    {0, "Left", kind::kInteger, {&GetLeft, &SetLeft}},
    {1, "Top", kind::kInteger, {&GetTop, &SetTop}},
    {2, "Width", kind::kInteger, {&GetWidth, &SetWidth}},
    {3, "Height", kind::kInteger, {&GetHeight, &SetHeight}},
    {4, "Tag", kind::kText, {&GetTag, &SetTag}},
    {5, "Visible", kind::kBool, {&GetVisible, &SetVisible}},
    {6, "Disabled", kind::kBool, {&GetDisabled, &SetDisabled}},
    {7, "MousePointer", kind::kMousePointer, {&GetMousePointer, &SetMousePointer}},
};

// The rows describe the common properties that every type's descriptors begin with.
constexpr bool CommonRowsMatchTheDescriptors() {
    // Checks at compile time that each row's type word matches the descriptor at the same position
    // and that the counts are equal. This keeps the property numbers in the rows and descriptors
    // aligned.
    const auto served = CommonPropertyDescriptors(kCommonRows);
    const auto described = PropertyDescriptors();
    for (size_t i = 0; i < served.size(); ++i)
        if (served[i].typeWord != described[i].typeWord)
            return false;
    return served.size() == described.size();
}
static_assert(CommonRowsMatchTheDescriptors());

// --- Reading ---------------------------------------------------------------------------

// A property value as the gate answers it, by the property's kind: integer-like kinds give
// the word, two-word kinds both words, bool 1 when the value is 1, byte blocks and fonts a
// new byte set, text a new text.
uint64_t Outgoing(uint16_t k, const PropertyValue& v) {
    // Bool answers 1 only for a stored word of exactly 1, so a stored 2 reads as 0. The default
    // branch zero-extends the low 32 bits, so an integer -1 is answered as 0xFFFFFFFF.
    if (kind::IsText(k))
        return NewText(v.bytes);
    if (kind::IsByteBlock(k) || k == kind::kFont)
        return NewBytes(v.bytes);
    if (k == kind::kBool)
        return v.word == 1 ? 1 : 0;
    if (kind::IsTwoWord(k))
        return v.word;
    return static_cast<uint32_t>(v.word);
}

// A property number with no row reads as 0.
uint64_t GetMenuItem(const MenuItemRecord& item, int32_t property) {
    const MenuItemPropertyRow* row = FindMenuItemProperty(property);
    return row ? Outgoing(row->kind, row->serve.get(item)) : 0;
}

uint64_t GetCommon(const Target& t, const UnitRecord& r, int32_t property) {
    const PropertyRow<CommonAccess>* row = FindProperty(kCommonRows, property);
    return row ? Outgoing(row->kind, row->serve.get(t, r)) : 0;
}

// Type properties are numbered after the common ones, and the operation receives the number minus
// kCommonPropertyCount. With a count of 8, property 10 arrives as 2. An unloaded window fails; a
// missing descriptor, property or operation reads as 0.
uint64_t GetTypeProperty(const Target& t, const UnitRecord& r, int32_t property) {
    UnitObject* unit = t.unit();
    if (!unit)
        Fail("指定窗口尚未载入");
    const DataTypeDescriptor* d = QtWindowSystem::Get().Descriptor(r.dataType);
    const PropertyDescriptor* p = d ? d->property(property) : nullptr;
    auto get = FindOperation<op::GetProperty>(d, op::kGetProperty);
    if (!p || !get)
        return 0;
    return Outgoing(p->valueKind(), get(*unit, property - kCommonPropertyCount));
}

// --- Writing ---------------------------------------------------------------------------

// A value from the gate in the property's kind, fonts aside: a text, a byte block's bytes,
// both words of a two-word kind, 0 or 1 for bool, else the low word.
PropertyValue Incoming(uint16_t k, uint64_t value) {
    // Bool keeps only whether the low 32 bits are non-zero, so 0x100000000 becomes false.
    PropertyValue v;
    if (kind::IsText(k)) {
        v.bytes = TextOf(value);
    } else if (kind::IsByteBlock(k)) {
        const void* block = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
        v.bytes.assign(reinterpret_cast<const char*>(ByteSetData(block)), static_cast<size_t>(ByteSetSize(block)));
    } else if (kind::IsTwoWord(k)) {
        v.word = value;
    } else if (k == kind::kBool) {
        v.word = static_cast<uint32_t>(value) != 0;
    } else {
        v.word = static_cast<uint32_t>(value);
    }
    return v;
}

// The menu bar and its accelerators are rebuilt only when the row reports a change and the window
// is loaded. An unloaded window only has its record updated.
void SetMenuItem(const Target& t, MenuItemRecord& item, int32_t property, uint64_t value) {
    const MenuItemPropertyRow* row = FindMenuItemProperty(property);
    const bool changed = row && row->serve.set(item, Incoming(row->kind, value));
    if (changed && t.live && t.live->window()) {
        MenuBarBuild build = BuildMenuBar(t.live->records(), t.live->windowId());
        t.live->menuAccelerators = std::move(build.accelerators);
        t.live->window()->SetMenuBar(build.bar);
    }
}

// A common property number with no row is ignored.
void SetCommon(const Target& t, UnitRecord& r, int32_t property, uint64_t value) {
    if (const PropertyRow<CommonAccess>* row = FindProperty(kCommonRows, property))
        row->serve.set(t, r, Incoming(row->kind, value));
}

// A font member written into the unit's current font record.
LogicalFont FontWithMember(const LogicalFont& current, int32_t member, uint64_t value) {
    LogicalFont font = current;
    const int32_t word = static_cast<int32_t>(value);
    switch (member) {
    case font_member::kAngle:
        font.escapement = font.orientation = word;
        break;
    case font_member::kBold:
        font.weight = word ? 700 : 0;
        break;
    case font_member::kItalic:
        font.italic = word != 0;
        break;
    case font_member::kUnderline:
        font.underline = word != 0;
        break;
    case font_member::kStrikeOut:
        font.strikeOut = word != 0;
        break;
    case font_member::kSize:
        font.height = LogicalFontFrom(FontValue{.size = word}, ScreenDpiY()).height;
        break;
    case font_member::kFaceName: {
        std::string_view face = TextOf(value);
        font.setFace(face.empty() || face.size() >= kLongFaceMember ? DefaultFontFace() : std::string(face));
        break;
    }
    default:
        break;
    }
    return font;
}

// With a negative member, the value points to a whole FontValue, and null gives a default
// FontValue. Otherwise the unit's current font is read through its get operation, starting from
// DefaultGuiFont, and the one member is written into it.
PropertyValue ConvertIncoming(UnitObject& unit, const DataTypeDescriptor* d, const PropertyDescriptor& p,
                              int32_t property, int32_t member, uint64_t value) {
    if (p.valueKind() != kind::kFont)
        return Incoming(p.valueKind(), value);
    LogicalFont font;
    if (member < 0) {
        const auto* given = reinterpret_cast<const FontValue*>(static_cast<uintptr_t>(value));
        font = LogicalFontFrom(given ? *given : FontValue{}, ScreenDpiY());
    } else {
        LogicalFont current = DefaultGuiFont();
        if (auto get = FindOperation<op::GetProperty>(d, op::kGetProperty))
            LogicalFont::FromBytes(get(unit, property - kCommonPropertyCount).bytes, current);
        font = FontWithMember(current, member, value);
    }
    return {0, font.bytes()};
}

// An answer of 1 from the type's change operation rebuilds the unit, but only when it has a
// widget. A missing descriptor, property or operation leaves the call without effect.
void SetTypeProperty(const Target& t, const UnitRecord& r, int32_t property, int32_t member, uint64_t value) {
    UnitObject* unit = t.unit();
    if (!unit)
        Fail("指定窗口尚未载入");
    const DataTypeDescriptor* d = QtWindowSystem::Get().Descriptor(r.dataType);
    const PropertyDescriptor* p = d ? d->property(property) : nullptr;
    auto changed = FindOperation<op::PropertyChanged>(d, op::kPropertyChanged);
    if (!p || !changed)
        return;
    PropertyValue v = ConvertIncoming(*unit, d, *p, property, member, value);
    if (changed(*unit, property - kCommonPropertyCount, v) == 1 && unit->widget())
        RecreateUnit(*t.live, t.index);
}

} // namespace

// A worker's call is re-entered on the main thread through RunOnMainThread. Menu item records use
// their own property table instead of the common rows.
uint64_t GetUnitProperty(uint32_t windowId, uint32_t unitId, int32_t property, int32_t member) {
    if (!MainThreadCalls::OnMainThread())
        return RunOnMainThread([&] { return GetUnitProperty(windowId, unitId, property, member); });
    Target t = Find(windowId, unitId);
    if (const MenuItemRecord* item = t.record().menuItem())
        return GetMenuItem(*item, property);
    const UnitRecord& r = *t.record().unit();
    return property < kCommonPropertyCount ? GetCommon(t, r, property) : GetTypeProperty(t, r, property);
}

void SetUnitProperty(uint32_t windowId, uint32_t unitId, int32_t property, int32_t member, uint64_t value) {
    if (!MainThreadCalls::OnMainThread())
        return RunOnMainThread([&] { SetUnitProperty(windowId, unitId, property, member, value); });
    Target t = Find(windowId, unitId);
    if (MenuItemRecord* item = t.record().menuItem())
        return SetMenuItem(t, *item, property, value);
    UnitRecord& r = *t.record().unit();
    // Numbers below kCommonPropertyCount are common properties; the rest belong to the unit's
    // type.
    if (property < kCommonPropertyCount)
        SetCommon(t, r, property, value);
    else
        SetTypeProperty(t, r, property, member, value);
}

} // namespace rt
