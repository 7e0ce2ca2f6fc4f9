#pragma once

// The spreadsheet workbook unit ("Excel工作簿", library 5 type 2): a function
// unit that holds a workbook opened in an application unit's application, its
// current worksheet and a current cell range, and writes cells through its
// properties. It raises no events and has no window.
//
// Members, each possibly empty (an operation that needs an empty member does
// nothing and answers 0, false or ""):
//   workbooks    the application's collection of workbooks (the engine's
//                application stands for it)
//   application  the application, fetched again
//   sheets       the sheets of the active workbook (the workbook stands for them)
//   worksheet    the current worksheet
//   range        the current range, formed when `RangeEnd` is written
//   range start, range end   the two texts that form it, in A1 notation
//
// States: empty -> open (NewWorkbook) -> range selected (RangeEnd) -> released
// (ReleaseWorkbook, the next NewWorkbook, or the unit's end). Every command and
// property access runs in the automation error guard.
//
// The outcome of the last SaveSheetAs is kept for the caller (LastSaveError):
// the save's error text, or empty once a save has written the file.

#include "office/ExcelLibrary.h"
#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "runtime/DataTypeDescriptor.h"
#include "runtime/Value.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace office {

class ExcelApp;

// Descriptor slot 2 of the library: flags 0x40 | 0x8000 | bit 31, 38 properties
// (with the property table, in ExcelWorkbooksProperties.cpp).
const rt::DataTypeDescriptor& ExcelWorkbooksDescriptor();

class ExcelWorkbooks final : public rt::UnitObject {
public:
    explicit ExcelWorkbooks(const rt::UnitCreateInfo& info);

    // Operations 4 and 6 (type property indices, counted from 8); see ExcelWorkbooksProperties.cpp.
    int32_t changeProperty(int32_t typeProperty, const rt::PropertyValue& value);
    rt::PropertyValue property(int32_t typeProperty) const;

    // Releases this unit's members, then opens a new workbook in the application
    // that `app` holds. False when `app` holds none; true otherwise, also when an
    // error cut the opening short (the members fetched before it stay held).
    bool newWorkbook(const ExcelApp& app);
    // Saves the current worksheet's workbook under the name (GBK), in the format
    // its extension names, when the application member is held.
    void saveSheetAs(std::string_view fileNameGbk);
    // Drops the application, workbooks, range, worksheet and sheets members, in
    // that order, and empties range start and end; closes nothing.
    void releaseWorkbook();
    // Closes the workbooks of the held collection, without saving.
    void closeWorkbooks();
    // Fits the columns of the current range.
    void autoFitColumns();
    // A new sheet after the last one of the held workbook becomes the current worksheet
    // (the current range is dropped). False without a workbook or when it was refused.
    bool addSheet();

    // GBK: the last save's error text, empty when it wrote the file.
    const std::string& lastSaveError() const { return lastSaveError_; }

    const std::shared_ptr<engine::Worksheet>& worksheet() const { return worksheet_; }
    const std::optional<engine::Range>& range() const { return range_; }
    bool holdsWorkbooks() const { return workbooks_ != nullptr; }
    bool holdsApplication() const { return application_ != nullptr; }
    bool holdsSheets() const { return sheets_ != nullptr; }

private:
    void selectRange();
    // The cell of a single-cell current range, when it exists.
    const engine::Cell* existingCell() const;
    // Whether writing the text or the number format would leave that cell as it is.
    bool holdsTextAlready(std::string_view utf8) const;
    bool hasFormatAlready(std::string_view utf8) const;

    std::shared_ptr<engine::Application> workbooks_;
    std::shared_ptr<engine::Application> application_;
    std::shared_ptr<engine::Workbook> sheets_;
    std::shared_ptr<engine::Worksheet> worksheet_;
    std::optional<engine::Range> range_;
    std::string rangeStart_; // GBK, as written
    std::string rangeEnd_;
    std::string lastSaveError_;
};

} // namespace office
