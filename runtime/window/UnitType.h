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
// A live unit is a UnitObject (UnitObject.h).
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
#include "runtime/window/UnitObject.h"

#include <QEvent>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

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

template <class Fn> UnitOperation AsOperation(Fn fn) { return reinterpret_cast<UnitOperation>(fn); }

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

} // namespace rt
