#pragma once

// The drag-and-drop object (library 3, type 1): a function unit that makes a
// window of the program a drop target and raises events for what is dropped on
// it (DropTargetFilter).
// Its properties, events and stored block are in DragDropObjectData.h; a write
// to a property takes effect with the next drag.
//
// `RegisterWindow` registers one window once: the handle is recorded before the
// attempt, so after the first call, successful or not, every call answers false.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"
#include "units/DragDropObjectData.h"
#include "units/DropPayload.h"
#include "units/DropTargetFilter.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace units {

class DragDropObject final : public rt::UnitObject {
public:
    // Null when the block does not load.
    static std::unique_ptr<DragDropObject> Create(const rt::UnitCreateInfo& info);
    ~DragDropObject() override;

    int32_t changeProperty(int32_t typeProperty, const rt::PropertyValue& value);
    rt::PropertyValue property(int32_t typeProperty) const;
    std::vector<std::byte> allData() const { return WriteDragDropObjectBlock(accept_); }

    bool registerWindow(int32_t windowHandle);
    int32_t registeredHandle() const { return registeredHandle_; }
    const DropTargetFilter& filter() const { return *filter_; }

private:
    DragDropObject(const rt::UnitCreateInfo& info, const DropAcceptance& accept);

    DropAcceptance accept_;
    int32_t registeredHandle_ = 0;
    std::unique_ptr<DropTargetFilter> filter_;
};

// The type's descriptors, made from its property rows.
extern const std::array<rt::PropertyDescriptor, kDragDropObjectPropertyCount> kDragDropObjectPropertyDescriptors;

} // namespace units
