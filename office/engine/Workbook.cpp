/*
 * Holds a workbook's sheets and its open or closed state, and tells the application's event sink
 * about new sheets, sheet activation, saving and closing. Workbooks must come from Create, which
 * uses make_shared, because addSheet, saveAs, close and each sheet's shared() call
 * shared_from_this. Event handlers run in the middle of these methods and may close the workbook,
 * so saveAs and close check the state again after raising their events.
 */
#include "Workbook.h"

#include "office/engine/Application.h"
#include "office/engine/Worksheet.h"
#include "office/engine/XlsWriter.h"
#include "office/engine/XlsxWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace office::engine {
namespace {

// Compares byte by byte through std::tolower; strings of different lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Example: "Report.XLS" names the binary format, "Report.xlsx" does not.
bool NamesBinaryWorkbook(std::string_view fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    return EqualsIgnoringCase(extension, ".xls");
}

} // namespace

std::shared_ptr<Workbook> Workbook::Create(std::weak_ptr<Application> app, std::string name,
                                           std::string_view defaultFont, double defaultFontSize) {
    // The first sheet comes from appendSheet, which raises no event and activates nothing; as
    // number 1 it is already active, since active_ starts at 0.
    auto book = std::make_shared<Workbook>(Passkey{}, std::move(app), std::move(name), defaultFont, defaultFontSize);
    (void)book->appendSheet(); // cannot fail: the workbook is open and has no sheets
    return book;
}

Workbook::Workbook(Passkey, std::weak_ptr<Application> app, std::string name, std::string_view defaultFont,
                   double defaultFontSize)
    : app_(std::move(app)), name_(std::move(name)), defaultFontSize_(defaultFontSize),
      styles_(defaultFont, defaultFontSize) {}

Workbook::~Workbook() = default;

Status Workbook::checkOpen() const {
    if (closed_)
        return Status::Error("the workbook " + name_ + " has been closed");
    return Status::Ok();
}

std::shared_ptr<Worksheet> Workbook::sheet(int number) {
    if (number < 1 || number > sheetCount())
        return nullptr;
    // sheets_ counts from 0 while sheet numbers count from 1.
    return sheets_[number - 1]->shared();
}

std::shared_ptr<const Worksheet> Workbook::sheet(int number) const {
    // Reuses the non-const lookup; the result converts to a pointer to const.
    return const_cast<Workbook*>(this)->sheet(number);
}

std::shared_ptr<Worksheet> Workbook::activeSheet() { return sheet(active_ + 1); }

int Workbook::numberOf(const Worksheet& sheet) const {
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == &sheet)
            return static_cast<int>(i) + 1;
    return 0;
}

bool Workbook::nameTaken(std::string_view name, const Worksheet* except) const {
    return std::any_of(sheets_.begin(), sheets_.end(), [&](const std::unique_ptr<Worksheet>& sheet) {
        return sheet.get() != except && EqualsIgnoringCase(sheet->name(), name);
    });
}

Result<std::shared_ptr<Worksheet>> Workbook::appendSheet() {
    Status open = checkOpen();
    if (!open)
        return open;
    // Names start at "Sheet" plus the next number and count up past taken ones. Example: with one
    // sheet renamed "sheet2", "Sheet2" clashes ignoring case, so the new sheet is "Sheet3".
    int n = sheetCount() + 1;
    while (nameTaken("Sheet" + std::to_string(n), nullptr))
        ++n;
    sheets_.push_back(std::make_unique<Worksheet>(Worksheet::Passkey{}, *this, "Sheet" + std::to_string(n)));
    return sheets_.back()->shared();
}

Result<std::shared_ptr<Worksheet>> Workbook::addSheet() {
    auto added = appendSheet();
    if (!added)
        return added;
    // self keeps the workbook alive while handlers run.
    auto self = shared_from_this();
    if (auto app = app_.lock(); app && app->eventSink())
        app->eventSink()->workbookNewSheet(self, *added);
    // The spreadsheet shows a sheet as it is added.
    activateSheet(**added);
    return added;
}

void Workbook::activateSheet(const Worksheet& sheet) {
    int number = numberOf(sheet);
    // Does nothing for a sheet of another workbook, for the sheet already active, or when the
    // workbook is closed.
    if (number == 0 || number == active_ + 1 || closed_)
        return;
    auto previous = activeSheet();
    active_ = number - 1;
    auto app = app_.lock();
    if (!app || !app->eventSink())
        return;
    app->eventSink()->sheetDeactivate(previous);
    // The sink is asked for again after SheetDeactivate has run instead of reusing the earlier
    // pointer.
    if (auto* sink = app->eventSink())
        sink->sheetActivate(this->sheet(number));
}

Status Workbook::saveAs(std::string_view fileName) {
    Status open = checkOpen();
    if (!open)
        return open;
    if (fileName.empty())
        return Status::Error("no file name to save under");
    auto self = shared_from_this();
    bool cancel = false;
    // A handler can set cancel to stop the save before any file is written.
    if (auto app = app_.lock(); app && app->eventSink())
        app->eventSink()->workbookBeforeSave(self, false, cancel);
    if (cancel)
        return Status::Cancelled("the save of " + name_ + " was cancelled");
    open = checkOpen(); // the handler may have closed it
    if (!open)
        return open;

    std::string path(fileName);
    Status saved = NamesBinaryWorkbook(path) ? WriteXlsFile(*this, path) : WriteXlsxFile(*this, path);
    // Only a successful write gives the workbook the file's name and full path; a failed one
    // leaves both as they were.
    if (saved) {
        fullName_ = path;
        name_ = std::filesystem::path(path).filename().string();
    }
    return saved;
}

Status Workbook::close() {
    Status open = checkOpen();
    if (!open)
        return open;
    auto self = shared_from_this();
    auto app = app_.lock();
    bool cancel = false;
    if (app && app->eventSink())
        app->eventSink()->workbookBeforeClose(self, cancel);
    if (cancel)
        return Status::Cancelled("closing " + name_ + " was cancelled");
    // A BeforeClose handler may already have closed the workbook; the close then counts as done
    // and forgetWorkbook is not called a second time.
    if (closed_)
        return Status::Ok();
    closed_ = true;
    if (app)
        app->forgetWorkbook(*this);
    return Status::Ok();
}

} // namespace office::engine
