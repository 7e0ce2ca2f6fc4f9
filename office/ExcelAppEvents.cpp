/*
 * Turns the engine's application events into events of the unit that created this sink. Each
 * engine callback fills a Raised record with the event number, one or two workbook or sheet
 * objects, and, for some events, a SaveAsUI flag and a pointer to the engine's cancel flag. raise
 * checks that the unit is still registered under its ids. It then wraps each object in an
 * ObjectRecord, a runtime-allocated block holding a pointer to a heap copy, and passes those
 * blocks to the handler through one typed notify call. Afterwards it copies the handler's Cancel
 * back and frees the blocks.
 */
#include "office/ExcelAppEvents.h"

#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "runtime/Gates.h"
#include "runtime/window/UnitType.h"

#include <cstring>
#include <optional>

namespace office {
namespace {

// One object argument: an 8-byte runtime block holding a pointer to the
// reference, for the length of one handler call.
class ObjectRecord {
public:
    // The object stays owned by the unique_ptr until the block has been allocated, and only then
    // is its pointer handed to the block.
    explicit ObjectRecord(ExcelEventObject object) {
        auto held = std::make_unique<ExcelEventObject>(std::move(object));
        // A failed allocation is a runtime error and ends the program here.
        block_ = reinterpret_cast<void*>(rt::RuntimeNotify(rt::notify::kAllocate, sizeof(ExcelEventObject*), 0));
        ExcelEventObject* pointer = held.release();
        // memcpy stores the pointer's bytes without assuming anything about the block's alignment.
        std::memcpy(block_, &pointer, sizeof pointer);
    }
    // Reads the pointer back out of the block and deletes the object, releasing its engine
    // references, before freeing the block that holds the pointer.
    ~ObjectRecord() {
        delete EventObjectOf(address());
        rt::RuntimeNotify(rt::notify::kFree, reinterpret_cast<intptr_t>(block_), 0);
    }
    // Copying is deleted because two records would delete the object twice and free the block
    // twice.
    ObjectRecord(const ObjectRecord&) = delete;
    ObjectRecord& operator=(const ObjectRecord&) = delete;

    // The value that is passed to the handler as its object argument, and that EventObjectOf
    // takes.
    uint64_t address() const { return reinterpret_cast<uintptr_t>(block_); }

private:
    void* block_ = nullptr;
};

ExcelEventObject BookObject(const std::shared_ptr<engine::Workbook>& book) { return {book, nullptr}; }

// The workbook pointer uses the aliasing constructor: it points at sheet->workbook() but shares
// ownership of the sheet. A null sheet gives two null pointers.
ExcelEventObject SheetObject(const std::shared_ptr<engine::Worksheet>& sheet) {
    return {sheet ? std::shared_ptr<engine::Workbook>(sheet, &sheet->workbook()) : nullptr, sheet};
}

} // namespace

// Reads the ExcelEventObject pointer that an ObjectRecord stored at this address; argument 0 gives
// null.
const ExcelEventObject* EventObjectOf(uint64_t argument) {
    if (argument == 0)
        return nullptr;
    const ExcelEventObject* object = nullptr;
    std::memcpy(&object, reinterpret_cast<const void*>(static_cast<uintptr_t>(argument)), sizeof object);
    return object;
}

struct ExcelAppEvents::Raised {
    Raised(ExcelAppEvent e, ExcelEventObject first) : event(e), objects{std::move(first), {}} {}
    Raised(ExcelAppEvent e, ExcelEventObject first, ExcelEventObject second)
        : event(e), objects{std::move(first), std::move(second)}, objectCount(2) {}

    ExcelAppEvent event;
    ExcelEventObject objects[2];
    // Set to 2 only by the two-object constructor, which WorkbookNewSheet uses.
    int objectCount = 1;
    // Present only for WorkbookBeforeSave; when present it becomes an argument after the objects.
    std::optional<bool> saveAsUi;
    // Points at the engine's own flag, so raise can write the handler's answer back into it.
    bool* cancel = nullptr;
};

// The ids are kept so that raise can look the unit up again and confirm it is still this unit.
ExcelAppEvents::ExcelAppEvents(const rt::UnitObject& unit)
    : unit_(&unit), windowId_(unit.windowId()), unitId_(unit.unitId()) {}

void ExcelAppEvents::raise(Raised& e) {
    // A handler may release the application, and with it this sink.
    auto self = shared_from_this();
    // Raises nothing once the unit is gone, or when its ids now name a different unit.
    if (rt::FindUnit(windowId_, unitId_) != unit_)
        return;

    // The records outlive the notify call and are destroyed when raise returns, after the Cancel
    // readback.
    std::optional<ObjectRecord> objects[2];
    rt::TypedEventRecord record;
    record.windowId = windowId_;
    record.unitId = unitId_;
    record.eventIndex = static_cast<int32_t>(e.event);
    int32_t n = 0;
    // Arguments go in order objects, SaveAsUI, Cancel. For WorkbookBeforeSave that is book at 0,
    // SaveAsUI at 1 and Cancel at 2, so cancelSlot is 2 and argumentCount is 3.
    for (int i = 0; i < e.objectCount; ++i) {
        objects[i].emplace(std::move(e.objects[i]));
        record.arguments[n++] = {objects[i]->address(), kTypeExcelObject, rt::TypedEventArgument::kPassTwoWords};
    }
    if (e.saveAsUi)
        record.arguments[n++] = {*e.saveAsUi ? 1u : 0u, rt::kTypeBool, 0};
    int32_t cancelSlot = -1;
    if (e.cancel) {
        cancelSlot = n;
        record.arguments[n++] = {*e.cancel ? 1u : 0u, rt::kTypeBool, rt::TypedEventArgument::kPassAddress};
    }
    record.argumentCount = n;
    rt::RuntimeNotify(rt::notify::kRaiseEventTyped, reinterpret_cast<intptr_t>(&record), 0);
    // The handler writes through the argument's address into value; any non-zero low 32 bits
    // become true in the engine's flag.
    if (cancelSlot >= 0)
        *e.cancel = static_cast<uint32_t>(record.arguments[cancelSlot].value) != 0;
}

void ExcelAppEvents::workbookActivate(const std::shared_ptr<engine::Workbook>& book) {
    Raised e(ExcelAppEvent::WorkbookActivate, BookObject(book));
    raise(e);
}

void ExcelAppEvents::workbookDeactivate(const std::shared_ptr<engine::Workbook>& book) {
    Raised e(ExcelAppEvent::WorkbookDeactivate, BookObject(book));
    raise(e);
}

void ExcelAppEvents::workbookBeforeClose(const std::shared_ptr<engine::Workbook>& book, bool& cancel) {
    Raised e(ExcelAppEvent::WorkbookBeforeClose, BookObject(book));
    e.cancel = &cancel;
    raise(e);
}

void ExcelAppEvents::workbookBeforeSave(const std::shared_ptr<engine::Workbook>& book, bool saveAsUi, bool& cancel) {
    Raised e(ExcelAppEvent::WorkbookBeforeSave, BookObject(book));
    e.saveAsUi = saveAsUi;
    e.cancel = &cancel;
    raise(e);
}

void ExcelAppEvents::workbookNewSheet(const std::shared_ptr<engine::Workbook>& book,
                                      const std::shared_ptr<engine::Worksheet>& sheet) {
    Raised e(ExcelAppEvent::WorkbookNewSheet, BookObject(book), SheetObject(sheet));
    raise(e);
}

void ExcelAppEvents::sheetActivate(const std::shared_ptr<engine::Worksheet>& sheet) {
    Raised e(ExcelAppEvent::SheetActivate, SheetObject(sheet));
    raise(e);
}

void ExcelAppEvents::sheetDeactivate(const std::shared_ptr<engine::Worksheet>& sheet) {
    Raised e(ExcelAppEvent::SheetDeactivate, SheetObject(sheet));
    raise(e);
}

} // namespace office
