#include "office/ExcelWorkbooks.h"

#include "office/AutomationGuard.h"
#include "office/ExcelApp.h"
#include "office/ExcelValue.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"

namespace office {

ExcelWorkbooks::ExcelWorkbooks(const rt::UnitCreateInfo& info)
    : rt::UnitObject(info, nullptr), lastSaveError_(kNotSavedYet) {}

bool ExcelWorkbooks::newWorkbook(const ExcelApp& app) {
    releaseWorkbook();
    lastSaveError_ = kNotSavedYet;
    // Handlers of the activation events may release either unit's members meanwhile.
    std::shared_ptr<engine::Application> application = app.application();
    if (!application)
        return false;
    Guarded([&] {
        workbooks_ = application;
        // The new workbook becomes the active one; it is reached below through the application.
        (void)Take(application->addWorkbook());
        application_ = application;
        sheets_ = application->activeWorkbook();
        if (!sheets_)
            throw AutomationError("there is no active workbook");
        worksheet_ = sheets_->sheet(1);
        if (!worksheet_)
            throw AutomationError("the active workbook has no first sheet");
    });
    return true;
}

void ExcelWorkbooks::saveSheetAs(std::string_view fileNameGbk) {
    if (!application_) {
        lastSaveError_ = "there is no open workbook to save";
        return;
    }
    // A handler of WorkbookBeforeSave may release the members while the save runs.
    std::shared_ptr<engine::Worksheet> sheet = worksheet_;
    std::string error = Guarded([&] {
        if (!sheet)
            throw AutomationError("there is no worksheet to save");
        Check(sheet->workbook().saveAs(rt::PathToSystem(fileNameGbk)));
    });
    lastSaveError_ = ToGbk(error);
}

void ExcelWorkbooks::releaseWorkbook() {
    application_.reset();
    workbooks_.reset();
    range_.reset();
    worksheet_.reset();
    sheets_.reset();
    rangeStart_.clear();
    rangeEnd_.clear();
}

void ExcelWorkbooks::closeWorkbooks() {
    if (!workbooks_)
        return;
    std::shared_ptr<engine::Application> workbooks = workbooks_;
    Guarded([&] { Check(workbooks->closeWorkbooks()); });
}

void ExcelWorkbooks::autoFitColumns() {
    if (!range_)
        return;
    Guarded([&] { Check(range_->autoFitColumns()); });
}

bool ExcelWorkbooks::addSheet() {
    if (!sheets_)
        return false;
    std::shared_ptr<engine::Workbook> book = sheets_;
    bool added = false;
    Guarded([&] {
        worksheet_ = Take(book->addSheet());
        range_.reset();
        added = true;
    });
    return added;
}

void ExcelWorkbooks::selectRange() {
    if (!worksheet_)
        return;
    // An address that does not parse leaves no current range, so that the
    // following writes cannot land in the cells of the one before.
    range_.reset();
    Guarded([&] {
        std::string first, last;
        range_.emplace(Take(worksheet_->range(Utf8Of(rangeStart_, first), Utf8Of(rangeEnd_, last))));
    });
}

std::string LastSaveError(const rt::Triplet& workbooksUnit) {
    return rt::RunOnMainThread([&]() -> std::string {
        const auto* book = dynamic_cast<const ExcelWorkbooks*>(&rt::UnitOf(workbooksUnit));
        return book ? book->lastSaveError() : std::string(kNotSavedYet);
    });
}

} // namespace office
