#pragma once

// The application unit's event sink: it receives the engine's application
// events and raises them as the unit's events with the typed event record
// (RuntimeNotify 2031), while the unit is live.
//
// Arguments, in the order of the spreadsheet's own events:
//   - an object argument for the workbook or sheet concerned: the address of
//     an 8-byte record (allocated with RuntimeNotify 2024 for the one call)
//     holding a pointer to an ExcelEventObject, which holds one reference to
//     the engine object; EventObjectOf reads it. After the handler returns the
//     reference is released and the record freed (RuntimeNotify 2025);
//   - WorkbookBeforeSave's SaveAsUI, a boolean (always false: no dialog);
//   - the "before" events' Cancel flag, a boolean passed by address: a
//     handler that stores a non-zero value there calls the operation off.
//
// WorkbookOpen and WorkbookBeforePrint have no moment in the engine (it opens
// no files and prints nothing) and are never raised.

#include "office/engine/ApplicationEvents.h"
#include "runtime/Value.h"

#include <cstdint>
#include <memory>

namespace rt {
class UnitObject;
}

namespace office {

enum class ExcelAppEvent : int32_t {
    WorkbookOpen = 0,
    WorkbookActivate = 1,
    WorkbookDeactivate = 2,
    WorkbookBeforeClose = 3,
    WorkbookBeforeSave = 4,
    WorkbookBeforePrint = 5,
    WorkbookNewSheet = 6,
    SheetActivate = 7,
    SheetDeactivate = 8,
};

// The data type of an object argument: the library's third type slot, which
// describes no unit.
constexpr uint32_t kTypeExcelObject = rt::LibraryTypeId(5, 3);

// What an object argument refers to: a workbook, or a sheet (with its workbook).
struct ExcelEventObject {
    std::shared_ptr<engine::Workbook> workbook;
    std::shared_ptr<engine::Worksheet> sheet;
};

// The object behind a handler's object argument (the record's address), valid
// while the handler runs; null for a null address.
const ExcelEventObject* EventObjectOf(uint64_t argument);

class ExcelAppEvents final : public engine::ApplicationEvents, public std::enable_shared_from_this<ExcelAppEvents> {
public:
    // unit: the application unit that raises the events; only compared, never used.
    explicit ExcelAppEvents(const rt::UnitObject& unit);

    void workbookActivate(const std::shared_ptr<engine::Workbook>& book) override;
    void workbookDeactivate(const std::shared_ptr<engine::Workbook>& book) override;
    void workbookBeforeClose(const std::shared_ptr<engine::Workbook>& book, bool& cancel) override;
    void workbookBeforeSave(const std::shared_ptr<engine::Workbook>& book, bool saveAsUi, bool& cancel) override;
    void workbookNewSheet(const std::shared_ptr<engine::Workbook>& book,
                          const std::shared_ptr<engine::Worksheet>& sheet) override;
    void sheetActivate(const std::shared_ptr<engine::Worksheet>& sheet) override;
    void sheetDeactivate(const std::shared_ptr<engine::Worksheet>& sheet) override;

private:
    struct Raised;
    void raise(Raised& event);

    const rt::UnitObject* unit_;
    uint32_t windowId_;
    uint32_t unitId_;
};

} // namespace office
