/*
 * Provides the library's command entry points and its record. Each command first finds its target
 * unit among the arguments with UnitArgument, then forwards to ExcelApp or ExcelWorkbooks. A
 * command with a result sets it to false before the lookup, so a missing unit or one of the wrong
 * type answers false. kCommands holds the entries at the positions the ExcelCommand numbers give
 * them, and ExcelLibrary builds the record from it once.
 */
#include "office/ExcelLibrary.h"

#include "office/ExcelApp.h"
#include "office/ExcelWorkbooks.h"
#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"

namespace office {
namespace {

using rt::Triplet;

// The unit a command acts on, when it is of the command's type.
template <class Unit> Unit* UnitArgument(int32_t count, const Triplet* args, int32_t index) {
    // An argument that was not given yields null; a unit of another type fails the dynamic_cast
    // and also yields null.
    Triplet reference = rt::Arg(count, args, index);
    if (!reference.given())
        return nullptr;
    return dynamic_cast<Unit*>(&rt::UnitOf(reference));
}

void CreateApplication(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Bool(false);
    if (auto* app = UnitArgument<ExcelApp>(count, args, 0))
        *result = Triplet::Bool(app->createApplication());
}

void QuitApplication(Triplet*, int32_t count, const Triplet* args) {
    if (auto* app = UnitArgument<ExcelApp>(count, args, 0))
        app->quitApplication();
}

void NewWorkbook(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Bool(false);
    auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0);
    if (!workbooks)
        return;
    // Without an application unit in the second argument, the workbook unit drops its current
    // workbook and the result stays false.
    auto* app = UnitArgument<ExcelApp>(count, args, 1);
    if (!app) {
        workbooks->releaseWorkbook();
        return;
    }
    *result = Triplet::Bool(workbooks->newWorkbook(*app));
}

void SaveSheetAs(Triplet*, int32_t count, const Triplet* args) {
    // Any result slot is left as it was; the outcome of the save is read separately.
    if (auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0))
        workbooks->saveSheetAs(rt::Arg(count, args, 1).text());
}

void ReleaseWorkbook(Triplet*, int32_t count, const Triplet* args) {
    if (auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0))
        workbooks->releaseWorkbook();
}

void CloseWorkbooks(Triplet*, int32_t count, const Triplet* args) {
    if (auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0))
        workbooks->closeWorkbooks();
}

void AutoFitColumns(Triplet*, int32_t count, const Triplet* args) {
    if (auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0))
        workbooks->autoFitColumns();
}

void AddSheet(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Bool(false);
    if (auto* workbooks = UnitArgument<ExcelWorkbooks>(count, args, 0))
        *result = Triplet::Bool(workbooks->addSheet());
}

// In ExcelCommand order.
constexpr rt::CommandEntry kCommands[kExcelCommandCount] = {
    &CreateApplication, &QuitApplication, &NewWorkbook,    &SaveSheetAs,
    &ReleaseWorkbook,   &CloseWorkbooks,  &AutoFitColumns, &AddSheet,
};

} // namespace

// Answers 0 for start and shutdown and -1 for every other code.
intptr_t ExcelLibraryNotify(int32_t code, intptr_t, intptr_t) {
    // Nothing to set up or to release: applications live and end with their units.
    return code == rt::kNotifyStart || code == rt::kNotifyShutdown ? 0 : -1;
}

const rt::LibraryRecord& ExcelLibrary() {
    // The third slot is a default-constructed descriptor; the other two are copied from their
    // types' descriptors the first time this runs.
    static const rt::DataTypeDescriptor dataTypes[3] = {ExcelAppDescriptor(), ExcelWorkbooksDescriptor(), {}};
    static const rt::LibraryRecord record =
        rt::MakeLibraryRecord(rt::kLibraryInfo[rt::kExcelLibraryIndex], dataTypes, kCommands, &ExcelLibraryNotify);
    return record;
}

} // namespace office
