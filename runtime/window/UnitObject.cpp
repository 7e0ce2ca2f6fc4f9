/*
 * Links each unit object to its widget through a dynamic property that holds the object's address,
 * so a widget and its children lead back to their unit. Event raising and lookups by id go through
 * RuntimeNotify.
 */
#include "UnitObject.h"
#include "UnitType.h"

#include "runtime/Gates.h"

#include <QVariant>

namespace rt {
namespace {

// The dynamic property by which a widget names its unit object (message 0x8002).
constexpr const char* kUnitProperty = "_rt_unit";

} // namespace

UnitObject::UnitObject(const UnitCreateInfo& info, QWidget* widget)
    : windowId_(info.windowId), unitId_(info.unitId), controlId_(info.controlId) {
    setWidget(widget);
}

// widget_ is a QPointer, so a widget Qt has already deleted (with its parent, for example) reads
// as null and nothing is deleted twice.
UnitObject::~UnitObject() { delete widget_.data(); }

void UnitObject::setWidget(QWidget* widget) {
    // Setting the same widget again is a no-op. Without this check, the old widget would be
    // deleted and then stored again.
    if (widget_ == widget)
        return;
    delete widget_.data();
    widget_ = widget;
    if (widget)
        widget->setProperty(kUnitProperty, QVariant::fromValue(static_cast<void*>(this)));
}

UnitObject* UnitObject::FromWidget(const QWidget* widget) {
    // The first widget carrying the property, counting upward from the widget itself, decides the
    // answer. A chain without one answers null.
    for (; widget; widget = widget->parentWidget()) {
        QVariant v = widget->property(kUnitProperty);
        if (v.isValid())
            return static_cast<UnitObject*>(v.value<void*>());
    }
    return nullptr;
}

std::optional<int32_t> UnitObject::RaiseEvent(int32_t index, std::initializer_list<int32_t> args) const {
    CompactEventRecord record;
    record.windowId = windowId_;
    record.unitId = unitId_;
    record.eventIndex = index;
    for (int32_t a : args) {
        // Arguments past the fifth are dropped.
        if (record.argumentCount == 5)
            break;
        record.arguments[record.argumentCount++] = a;
    }
    RuntimeNotify(notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0);
    // When resultPresent stays 0 after the call, no handler ran or it gave no result, so the
    // answer is empty.
    if (!record.resultPresent)
        return std::nullopt;
    return record.result;
}

UnitObject& UnitOf(const Triplet& unitReference) {
    auto p = RuntimeNotify(notify::kUnitObject, unitReference.low(), unitReference.high());
    return *reinterpret_cast<UnitObject*>(p);
}

UnitObject* FindUnit(uint32_t windowId, uint32_t unitId) {
    return reinterpret_cast<UnitObject*>(RuntimeNotify(notify::kFindUnitObject, windowId, unitId));
}

} // namespace rt
