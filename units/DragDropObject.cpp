/*
 * Builds the drag-and-drop object from its stored block. Four property rows map property numbers
 * onto the fields of DropAcceptance. The object keeps its own copy of the acceptance flags and
 * pushes every change to its DropTargetFilter, which owns the drop handling. Property reads come
 * from the filter's copy.
 */
#include "units/DragDropObject.h"

#include "runtime/Gates.h"
#include "runtime/PropertyTable.h"

namespace units {
namespace {

using A = DropAcceptance;
namespace K = rt::kind;
using P = DragDropObjectProperty;

// Properties 8 to 11; a write takes effect with the next drag.
constexpr rt::PropertyRow<rt::Kept<A>, P> kRows[] = {
    {P::AcceptText, "AcceptText", K::kBool, {&A::text}},
    {P::AcceptHtml, "AcceptHtml", K::kBool, {&A::html}},
    {P::AcceptUrl, "AcceptUrl", K::kBool, {&A::url}},
    {P::AcceptFiles, "AcceptFiles", K::kBool, {&A::files}},
};

// The widget of the window that a window-layer handle names, or null.
QWidget* WidgetOfHandle(int32_t handle) {
    // A zero handle gives null without asking the runtime.
    if (handle == 0)
        return nullptr;
    // The runtime answers with a unit pointer carried as an integer; zero means no unit.
    auto* unit = reinterpret_cast<rt::UnitObject*>(rt::RuntimeNotify(rt::notify::kUnitFromHandle, handle, 0));
    return unit ? unit->widget() : nullptr;
}

} // namespace

constinit const std::array<rt::PropertyDescriptor, kDragDropObjectPropertyCount> kDragDropObjectPropertyDescriptors =
    rt::PropertyDescriptors(kRows);

std::unique_ptr<DragDropObject> DragDropObject::Create(const rt::UnitCreateInfo& info) {
    auto accept = ReadDragDropObjectBlock(info.typeData);
    if (!accept)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it here.
    return std::unique_ptr<DragDropObject>(new DragDropObject(info, accept.value()));
}

DragDropObject::DragDropObject(const rt::UnitCreateInfo& info, const DropAcceptance& accept)
    : UnitObject(info, nullptr), accept_(accept),
      filter_(std::make_unique<DropTargetFilter>(info.windowId, info.unitId)) {
    // Gives the filter the loaded flags before any drag can arrive.
    filter_->setAcceptance(accept_);
}

// The registration ends with the object, so no drag reaches a target that is gone.
DragDropObject::~DragDropObject() = default;

int32_t DragDropObject::changeProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    // typeProperty counts from the type's own properties, while the rows hold absolute numbers, so
    // the common count is added. An unknown number changes nothing and still answers 0.
    if (const auto* row = rt::FindProperty(kRows, rt::kCommonPropertyCount + typeProperty)) {
        rt::StoreKept(accept_, *row, value);
        filter_->setAcceptance(accept_);
    }
    return 0;
}

rt::PropertyValue DragDropObject::property(int32_t typeProperty) const {
    const auto* row = rt::FindProperty(kRows, rt::kCommonPropertyCount + typeProperty);
    // Reads the filter's flags, which changeProperty keeps equal to accept_.
    return row ? rt::LoadKept<rt::PropertyValue>(filter_->acceptance(), *row) : rt::PropertyValue{};
}

bool DragDropObject::registerWindow(int32_t windowHandle) {
    // A call with handle 0 leaves registeredHandle_ at 0, so a later call can still register a
    // window.
    if (registeredHandle_ != 0)
        return false;
    registeredHandle_ = windowHandle;
    return filter_->attach(WidgetOfHandle(windowHandle));
}

} // namespace units
