#include "units/DragDropObject.h"

#include "runtime/Gates.h"

namespace units {
namespace {

constexpr int32_t kFirstOwnProperty = 8;

// The widget of the window that a window-layer handle names, or null.
QWidget* WidgetOfHandle(int32_t handle) {
    if (handle == 0)
        return nullptr;
    auto* unit = reinterpret_cast<rt::UnitObject*>(rt::RuntimeNotify(rt::notify::kUnitFromHandle, handle, 0));
    return unit ? unit->widget() : nullptr;
}

bool* FlagOf(DropAcceptance& accept, int32_t property) {
    switch (static_cast<DragDropObjectProperty>(property)) {
    case DragDropObjectProperty::AcceptText:
        return &accept.text;
    case DragDropObjectProperty::AcceptHtml:
        return &accept.html;
    case DragDropObjectProperty::AcceptUrl:
        return &accept.url;
    case DragDropObjectProperty::AcceptFiles:
        return &accept.files;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<DragDropObject> DragDropObject::Create(const rt::UnitCreateInfo& info) {
    auto accept = ReadDragDropObjectBlock(info.typeData);
    if (!accept)
        return nullptr;
    return std::unique_ptr<DragDropObject>(new DragDropObject(info, accept.value()));
}

DragDropObject::DragDropObject(const rt::UnitCreateInfo& info, const DropAcceptance& accept)
    : UnitObject(info, nullptr), accept_(accept),
      filter_(std::make_unique<DropTargetFilter>(info.windowId, info.unitId)) {
    filter_->setAcceptance(accept_);
}

// The registration ends with the object, so no drag reaches a target that is gone.
DragDropObject::~DragDropObject() = default;

int32_t DragDropObject::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    bool* flag = FlagOf(accept_, typeProperty + kFirstOwnProperty);
    if (flag) {
        *flag = static_cast<uint32_t>(value.word) != 0;
        filter_->setAcceptance(accept_);
    }
    return 0;
}

rt::PropertyValue DragDropObject::property(int32_t typeProperty) const {
    DropAcceptance current = filter_->acceptance();
    bool* flag = FlagOf(current, typeProperty + kFirstOwnProperty);
    return {flag && *flag ? 1u : 0u, {}};
}

bool DragDropObject::registerWindow(int32_t windowHandle) {
    if (registeredHandle_ != 0)
        return false;
    registeredHandle_ = windowHandle;
    return filter_->attach(WidgetOfHandle(windowHandle));
}

} // namespace units
