#pragma once

// The contract between the runtime and the unit types of the support libraries.
//
// A unit type is a DataTypeDescriptor (runtime/DataTypeDescriptor.h) whose
// interface entry answers numbered operations. The runtime calls them on the main
// thread only:
//
//   1  Create          at window load; answers a new UnitObject (the runtime owns
//                      it and deletes it when the window goes) or null on failure
//   4  PropertyChanged SetUnitProperty on a type property (index - 8); answers 1
//                      when the unit must be re-created with its new data (op 5)
//   5  GetAllData      the unit's current type data image, template format
//   6  GetProperty     GetUnitProperty on a type property (index - 8)
//   8  ClaimsKey       true when the unit handles a virtual key itself
//   10 IsDefaultButton true for a default push button (Enter presses it)
//   11 OfferMessage    types with typeflag::kOffersMessages see each event for
//                      their window first; true consumes it
//
// A live unit is a UnitObject: it keeps its window id and unit id and, unless it
// is a function unit, its widget, which the object owns. The runtime reaches it
// by (window id, unit id) through RuntimeNotify 2006/2007, and from a widget
// through UnitObject::FromWidget (the private message 0x8002).
//
// Units raise events through RuntimeNotify 2008 (CompactEventRecord) or 2031
// (TypedEventRecord); RaiseEvent below fills the record. An event without a
// handler answers nothing and the unit applies its default behaviour.
//
// Threads: a library command whose first argument is a unit reference and that is
// called on a worker runs on the main thread (CallLibraryCommand carries it there
// and waits), so commands may use their unit object freely. Code that reaches a
// unit by other paths uses rt::RunOnMainThread (runtime/MainThreadCalls.h).

#include "runtime/DataTypeDescriptor.h"
#include "runtime/Value.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QMenuBar;

namespace rt {

// --- Style bits passed to Create ----------------------------------------------------

namespace style {
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kDisabled = 0x08000000;
constexpr uint32_t kTabStop = 0x00010000;
} // namespace style

// --- Private messages (QEvent types with the classic numbers) --------------------------

enum class PrivateMessage : int {
    UnitFromHandle = 0x8002,
    WindowLoaded = 0x8004, // to the window, after all units exist
    UnitLoaded = 0x806F,   // to every unit, last to first, after all units exist
    UnitShown = 0x8076,    // to every unit, last to first, after the window is shown
    ForwardedShutdown = 0x83E7,
};
constexpr QEvent::Type EventType(PrivateMessage m) {
    return static_cast<QEvent::Type>(static_cast<int>(m));
}

// --- Creation --------------------------------------------------------------------------

struct UnitCreateInfo {
    std::span<const std::byte> typeData; // the record's type data; may be empty (use defaults)
    uint32_t style = 0;                  // style:: bits
    QWidget* parent = nullptr;           // units: the window's client area; the window: its owner
    int32_t controlId = 0;               // 100, 110, 120 ... in creation order
    QMenuBar* menuBar = nullptr;         // the window only; ownership passes to the window
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t windowId = 0;
    uint32_t unitId = 0;
};

// --- Live units ------------------------------------------------------------------------

class UnitObject {
public:
    // widget: the unit's window (null for a function unit); the object takes ownership.
    UnitObject(const UnitCreateInfo& info, QWidget* widget);
    virtual ~UnitObject();
    UnitObject(const UnitObject&) = delete;
    UnitObject& operator=(const UnitObject&) = delete;

    uint32_t windowId() const { return windowId_; }
    uint32_t unitId() const { return unitId_; }
    int32_t controlId() const { return controlId_; }
    QWidget* widget() const { return widget_; }

    // The runtime's private messages 0x8004, 0x806F and 0x8076; nothing by default.
    virtual void OnPrivateMessage(PrivateMessage) {}

    // The unit object a widget belongs to (the widget itself or its nearest unit ancestor).
    static UnitObject* FromWidget(const QWidget* widget);

    // Raises event `index` with up to five one-word arguments (compact form). Answers the
    // handler's result, or nothing when no handler ran or it returned no result.
    std::optional<int32_t> RaiseEvent(int32_t index, std::initializer_list<int32_t> args = {}) const;

protected:
    // Replaces the unit's widget (re-creation inside the unit); the old one is deleted.
    void setWidget(QWidget* widget);

private:
    uint32_t windowId_;
    uint32_t unitId_;
    int32_t controlId_;
    QPointer<QWidget> widget_;
};

// --- Operations ------------------------------------------------------------------------

// A property value handed to operation 4 and answered by operation 6.
struct PropertyValue {
    uint64_t word = 0; // word kinds in the low 32 bits; bool 0/1; two-word kinds all 64 bits
    std::string bytes; // text kinds: GBK without the NUL; byte blocks and fonts: the block
};

namespace op {
constexpr int32_t kCreate = 1;
constexpr int32_t kPropertyChanged = 4;
constexpr int32_t kGetAllData = 5;
constexpr int32_t kGetProperty = 6;
constexpr int32_t kClaimsKey = 8;
constexpr int32_t kIsDefaultButton = 10;
constexpr int32_t kOfferMessage = 11;

using Create = UnitObject* (*)(const UnitCreateInfo& info);
using PropertyChanged = int32_t (*)(UnitObject& unit, int32_t typeProperty, const PropertyValue& value);
using GetAllData = std::vector<std::byte> (*)(const UnitObject& unit);
using GetProperty = PropertyValue (*)(UnitObject& unit, int32_t typeProperty);
using ClaimsKey = bool (*)(UnitObject& unit, int32_t virtualKey);
using IsDefaultButton = bool (*)(UnitObject& unit);
using OfferMessage = bool (*)(UnitObject& unit, QObject* target, QEvent* event);
} // namespace op

// One row of a unit type's static operation table.
struct OperationEntry {
    int32_t number;
    UnitOperation operation;
};

template <class Fn> UnitOperation AsOperation(Fn fn) {
    return reinterpret_cast<UnitOperation>(fn);
}

// An interface entry over a static table (const, not constexpr: the casts are not constant):
//   const OperationEntry kOps[] = {{op::kCreate, AsOperation(&Create)}, ...};
//   .interfaceEntry = &InterfaceEntryOf<kOps>
template <const auto& table> UnitOperation InterfaceEntryOf(int32_t number) {
    for (const OperationEntry& entry : table)
        if (entry.number == number)
            return entry.operation;
    return nullptr;
}

// The four operations of a unit type that answers nothing more, over its class: a static
// Create(info) answering an owning pointer (or a constructor from the create info),
// changeProperty, property and, for types with design-time data, allData.
//   .interfaceEntry = &InterfaceEntryOf<StandardOperations<MyUnit>::kTable>
template <class Unit> struct StandardOperations {
    static UnitObject* Create(const UnitCreateInfo& info) {
        if constexpr (requires { Unit::Create(info); })
            return Unit::Create(info).release();
        else
            return new Unit(info);
    }
    static int32_t PropertyChanged(UnitObject& unit, int32_t typeProperty, const PropertyValue& value) {
        return static_cast<Unit&>(unit).changeProperty(typeProperty, value);
    }
    static std::vector<std::byte> AllData(const UnitObject& unit) {
        if constexpr (requires(const Unit& u) { u.allData(); })
            return static_cast<const Unit&>(unit).allData();
        else
            return {};
    }
    static PropertyValue GetProperty(UnitObject& unit, int32_t typeProperty) {
        return static_cast<const Unit&>(unit).property(typeProperty);
    }
    static inline const OperationEntry kTable[] = {
        {op::kCreate, AsOperation(static_cast<op::Create>(&Create))},
        {op::kPropertyChanged, AsOperation(static_cast<op::PropertyChanged>(&PropertyChanged))},
        {op::kGetAllData, AsOperation(static_cast<op::GetAllData>(&AllData))},
        {op::kGetProperty, AsOperation(static_cast<op::GetProperty>(&GetProperty))},
    };
};

// Operation `number` of a descriptor with its own signature, or null.
template <class Fn> Fn FindOperation(const DataTypeDescriptor* descriptor, int32_t number) {
    if (!descriptor || !descriptor->interfaceEntry)
        return nullptr;
    return reinterpret_cast<Fn>(descriptor->interfaceEntry(number));
}

// --- Event records ---------------------------------------------------------------------

// RuntimeNotify 2008. Each argument is one 32-bit word.
struct CompactEventRecord {
    uint32_t windowId = 0;
    uint32_t unitId = 0;
    int32_t eventIndex = 0;
    int32_t argumentCount = 0; // at most 5
    int32_t arguments[5] = {};
    int32_t resultPresent = 0;
    int32_t result = 0;
};

// One argument of the typed form.
struct TypedEventArgument {
    uint64_t value = 0;
    uint32_t type = 0;
    uint32_t flags = 0; // kPassAddress, kPassTwoWords
    static constexpr uint32_t kPassAddress = 1;
    static constexpr uint32_t kPassTwoWords = 2;
};
static_assert(sizeof(TypedEventArgument) == 16);

// RuntimeNotify 2031.
struct TypedEventRecord {
    uint32_t windowId = 0;
    uint32_t unitId = 0;
    int32_t eventIndex = 0;
    int32_t argumentCount = 0; // at most 12
    TypedEventArgument arguments[12] = {};
    int32_t resultPresent = 0;
    uint64_t result = 0;
};

// The live unit object of (window id, unit id) through RuntimeNotify 2007: a missing
// or unloaded unit is a runtime error ("指定窗口或窗口组件不存在或尚未载入").
UnitObject& UnitOf(const Triplet& unitReference);
// The same through RuntimeNotify 2006: null when there is none.
UnitObject* FindUnit(uint32_t windowId, uint32_t unitId);

} // namespace rt
