#pragma once

// A workbook: its sheets, and the texts and styles that the sheets share. A
// sheet handed out as a shared_ptr keeps its workbook alive, as an automation
// reference to a sheet would. After close() the workbook refuses every change.

#include "office/engine/Status.h"
#include "office/engine/StringTable.h"
#include "office/engine/StyleTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace office::engine {

class Application;
class Worksheet;

class Workbook : public std::enable_shared_from_this<Workbook> {
    struct Passkey {};

public:
    // Made by Application::addWorkbook.
    static std::shared_ptr<Workbook> Create(std::weak_ptr<Application> app, std::string name,
                                            std::string_view defaultFont, double defaultFontSize);
    Workbook(Passkey, std::weak_ptr<Application> app, std::string name, std::string_view defaultFont,
             double defaultFontSize);
    ~Workbook();

    // "Book1" until saved, then the file's name; fullName() is the saved path.
    const std::string& name() const { return name_; }
    const std::string& fullName() const { return fullName_; }
    bool isClosed() const { return closed_; }
    Status checkOpen() const;

    // --- Sheets, numbered from 1 ------------------------------------------------
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    std::shared_ptr<Worksheet> sheet(int number);
    std::shared_ptr<const Worksheet> sheet(int number) const;
    std::shared_ptr<Worksheet> activeSheet();
    int activeSheetNumber() const { return active_ + 1; }
    // A new sheet after the last one; raises WorkbookNewSheet.
    Result<std::shared_ptr<Worksheet>> addSheet();
    // Makes the sheet the active one; raises SheetDeactivate and SheetActivate.
    void activateSheet(const Worksheet& sheet);
    int numberOf(const Worksheet& sheet) const;
    // Whether another sheet already has this name (ignoring case).
    bool nameTaken(std::string_view name, const Worksheet* except) const;

    // --- Saving and closing -------------------------------------------------------
    // Saves every sheet under the name, in the format its extension names:
    // ".xls" the 97-2003 binary workbook, anything else the XML workbook. Raises
    // WorkbookBeforeSave first; a cancelled save answers Status::Cancelled.
    Status saveAs(std::string_view fileName);
    // Raises WorkbookBeforeClose; a cancelled close answers Status::Cancelled.
    Status close();

    // --- Shared tables ----------------------------------------------------------------
    StringTable& strings() { return strings_; }
    const StringTable& strings() const { return strings_; }
    StyleTable& styles() { return styles_; }
    const StyleTable& styles() const { return styles_; }
    double defaultFontSize() const { return defaultFontSize_; }

    std::shared_ptr<Application> application() const { return app_.lock(); }

private:
    Result<std::shared_ptr<Worksheet>> appendSheet();

    std::weak_ptr<Application> app_;
    std::string name_;
    std::string fullName_;
    double defaultFontSize_;
    StringTable strings_;
    StyleTable styles_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
    bool closed_ = false;
};

} // namespace office::engine
