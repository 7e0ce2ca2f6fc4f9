// The property gates: GetUnitProperty and SetUnitProperty. Common properties are
// answered from the live widget when there is one and from the record otherwise;
// type properties go through the unit type's operations 4 and 6. A worker's call
// runs on the main thread before it returns.

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/MenuBuilder.h"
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

namespace common {
constexpr int32_t kLeft = 0;
constexpr int32_t kTop = 1;
constexpr int32_t kWidth = 2;
constexpr int32_t kHeight = 3;
constexpr int32_t kTag = 4;
constexpr int32_t kVisible = 5;
constexpr int32_t kDisabled = 6;
constexpr int32_t kMousePointer = 7;
} // namespace common

namespace menu_property {
constexpr int32_t kCaption = 0;
constexpr int32_t kChecked = 1;
constexpr int32_t kDisabled = 2;
constexpr int32_t kVisible = 3;
} // namespace menu_property

namespace font_member {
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

[[noreturn]] void Fail(const char* messageUtf8) { ShowRuntimeError(Gbk(messageUtf8), 0); }

uint64_t Word(int32_t v) { return static_cast<uint32_t>(v); }
const char* TextOf(uint64_t value) {
    auto* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
    return p ? p : "";
}
uint64_t NewText(std::string_view s) { return reinterpret_cast<uintptr_t>(NewTextBlock(s)); }
uint64_t NewBytes(std::string_view s) {
    return reinterpret_cast<uintptr_t>(NewByteSetBlock({reinterpret_cast<const uint8_t*>(s.data()), s.size()}));
}
int ScreenDpiY() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

// The unit a property call addresses: its record and, when loaded, its object.
struct Target {
    LoadedWindow* live = nullptr;
    std::vector<TemplateRecord>* records = nullptr;
    size_t index = 0;
    TemplateRecord& record() const { return (*records)[index]; }
    UnitObject* unit() const { return live ? live->unitAt(index) : nullptr; }
    QWidget* widget() const { return unit() ? unit()->widget() : nullptr; }
    WindowUnit* windowUnit() const { return index == 0 && live ? live->window() : nullptr; }
};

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

bool SetFlag(uint32_t& flags, uint32_t bit, bool on) {
    uint32_t updated = on ? flags | bit : flags & ~bit;
    bool changed = updated != flags;
    flags = updated;
    return changed;
}

// --- Reading ---------------------------------------------------------------------------

uint64_t GetMenuItem(const MenuItemRecord& item, int32_t property) {
    switch (property) {
    case menu_property::kCaption:
        return NewText(item.caption);
    case menu_property::kChecked:
        return item.checked();
    case menu_property::kDisabled:
        return item.disabled();
    case menu_property::kVisible:
        return !item.hidden();
    default:
        return 0;
    }
}

uint64_t GetCommon(const Target& t, const UnitRecord& r, int32_t property) {
    QWidget* w = t.widget();
    QRect rect = !w               ? QRect(r.left, r.top, r.width, r.height)
                 : t.windowUnit() ? t.windowUnit()->OuterGeometry()
                                  : w->geometry();
    switch (property) {
    case common::kLeft:
        return Word(rect.x());
    case common::kTop:
        return Word(rect.y());
    case common::kWidth:
        return Word(rect.width());
    case common::kHeight:
        return Word(rect.height());
    case common::kTag:
        return NewText(r.tag);
    case common::kVisible:
        return w ? w->isVisible() : r.visible();
    case common::kDisabled:
        return w ? w->testAttribute(Qt::WA_Disabled) : r.disabled();
    case common::kMousePointer:
        return NewBytes({reinterpret_cast<const char*>(r.mousePointer.data()), r.mousePointer.size()});
    default:
        return 0;
    }
}

uint64_t GetTypeProperty(const Target& t, const UnitRecord& r, int32_t property) {
    UnitObject* unit = t.unit();
    if (!unit)
        Fail("指定窗口尚未载入");
    const DataTypeDescriptor* d = QtWindowSystem::Get().Descriptor(r.dataType);
    const PropertyDescriptor* p = d ? d->property(property) : nullptr;
    auto get = FindOperation<op::GetProperty>(d, op::kGetProperty);
    if (!p || !get)
        return 0;
    PropertyValue v = get(*unit, property - kCommonPropertyCount);
    uint16_t k = p->valueKind();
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

// --- Writing ---------------------------------------------------------------------------

void SetMenuItem(const Target& t, MenuItemRecord& item, int32_t property, uint64_t value) {
    bool changed = false;
    switch (property) {
    case menu_property::kCaption:
        if (item.caption != TextOf(value)) {
            item.caption = TextOf(value);
            changed = true;
        }
        break;
    case menu_property::kChecked:
        changed = SetFlag(item.flags, kMenuItemChecked, static_cast<uint32_t>(value) != 0);
        break;
    case menu_property::kDisabled:
        changed = SetFlag(item.flags, kMenuItemDisabled, static_cast<uint32_t>(value) != 0);
        break;
    case menu_property::kVisible:
        changed = SetFlag(item.flags, kMenuItemHidden, static_cast<uint32_t>(value) == 0);
        break;
    default:
        break;
    }
    if (changed && t.live && t.live->window()) {
        MenuBarBuild build = BuildMenuBar(t.live->records(), t.live->windowId());
        t.live->menuAccelerators = std::move(build.accelerators);
        t.live->window()->SetMenuBar(build.bar);
    }
}

void SetCommon(const Target& t, UnitRecord& r, int32_t property, uint64_t value) {
    QWidget* w = t.widget();
    WindowUnit* window = t.windowUnit();
    const int32_t word = static_cast<int32_t>(value);
    switch (property) {
    case common::kLeft:
    case common::kTop:
        (property == common::kLeft ? r.left : r.top) = word;
        if (w) {
            QRect rect = window ? window->OuterGeometry() : w->geometry();
            int left = property == common::kLeft ? word : rect.x();
            int top = property == common::kTop ? word : rect.y();
            window ? window->MoveOuter(left, top) : w->move(left, top);
        }
        break;
    case common::kWidth:
    case common::kHeight: {
        int32_t extent = std::clamp(word, 0, kLargestExtent);
        (property == common::kWidth ? r.width : r.height) = extent;
        if (w) {
            QRect rect = window ? window->OuterGeometry() : w->geometry();
            int width = property == common::kWidth ? extent : rect.width();
            int height = property == common::kHeight ? extent : rect.height();
            window ? window->ResizeOuter(width, height) : w->resize(width, height);
        }
        break;
    }
    case common::kTag:
        r.tag = TextOf(value);
        break;
    case common::kVisible:
        SetFlag(r.flags, kUnitVisible, word != 0);
        if (w) // a function unit has no widget and never shows
            w->setVisible(word != 0);
        break;
    case common::kDisabled:
        SetFlag(r.flags, kUnitDisabled, word != 0);
        if (w)
            w->setEnabled(word == 0);
        break;
    case common::kMousePointer: {
        const void* block = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
        auto* bytes = reinterpret_cast<const std::byte*>(ByteSetData(block));
        r.mousePointer.assign(bytes, bytes + ByteSetSize(block));
        if (UnitObject* unit = t.unit())
            ApplyMousePointer(r, *unit);
        break;
    }
    default:
        break;
    }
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

PropertyValue ConvertIncoming(UnitObject& unit, const DataTypeDescriptor* d, const PropertyDescriptor& p,
                              int32_t property, int32_t member, uint64_t value) {
    PropertyValue v;
    uint16_t k = p.valueKind();
    if (kind::IsText(k)) {
        v.bytes = TextOf(value);
    } else if (k == kind::kFont) {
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
        v.bytes = font.bytes();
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
    if (property < kCommonPropertyCount)
        SetCommon(t, r, property, value);
    else
        SetTypeProperty(t, r, property, member, value);
}

} // namespace rt
