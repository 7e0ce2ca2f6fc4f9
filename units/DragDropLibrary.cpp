/*
 * Assembles the drag-and-drop library's record: one data type descriptor, a one-entry command
 * table and a notify handler. DragDropLibrary builds the record on its first call and returns the
 * same record after that.
 */
#include "units/DragDropLibrary.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"
#include "units/DragDropObject.h"

namespace units {
namespace {

using rt::Triplet;

constexpr rt::DataTypeDescriptor DragDropObjectDescriptor() {
    rt::DataTypeDescriptor d;
    d.name = "\xCD\xCF\xB7\xC5\xB6\xD4\xCF\xF3"; // 拖放对象
    d.englishName = "DropTarget";
    d.flags = rt::typeflag::kWindowUnit | rt::typeflag::kFunctionUnit;
    d.propertyCount = kDragDropObjectPropertyCount;
    d.properties = kDragDropObjectPropertyDescriptors.data();
    // The type's interface entry is the standard operation table generated for DragDropObject.
    d.interfaceEntry = &rt::InterfaceEntryOf<rt::StandardOperations<DragDropObject>::kTable>;
    return d;
}

const rt::DataTypeDescriptor kDataTypes[1] = {DragDropObjectDescriptor()};

// The result starts as false, so a call with no arguments, or with a first argument that is not a
// drag-and-drop object, answers false.
void RegisterWindow(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Bool(false);
    if (count < 1)
        return;
    if (auto* target = dynamic_cast<DragDropObject*>(&rt::UnitOf(args[0])))
        *result = Triplet::Bool(target->registerWindow(rt::Arg(count, args, 1).asInt()));
}

// The entry's position has to match DragDropCommand::RegisterWindow, which is 0, because the
// header's wrapper indexes commands by that value.
constexpr rt::CommandEntry kCommands[] = {&RegisterWindow};

} // namespace

intptr_t DragDropLibraryNotify(int32_t code, intptr_t, intptr_t) {
    // Start and shutdown answer 0; every other code answers -1.
    return code == rt::kNotifyStart || code == rt::kNotifyShutdown ? 0 : -1;
}

const rt::LibraryRecord& DragDropLibrary() {
    static const rt::LibraryRecord record = rt::MakeLibraryRecord(rt::kLibraryInfo[rt::kDragDropLibraryIndex],
                                                                  kDataTypes, kCommands, &DragDropLibraryNotify);
    return record;
}

} // namespace units
