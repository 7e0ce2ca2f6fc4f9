#pragma once

// The spreadsheet application: its settings and its collection of open
// workbooks. It lives as long as anyone holds it; workbooks hold it weakly, so
// a workbook that outlives its application still works but raises no events.

#include "office/engine/ApplicationEvents.h"
#include "office/engine/PropertyValue.h"
#include "office/engine/Status.h"

#include <memory>
#include <string>
#include <vector>

namespace office::engine {

class Workbook;

enum class AppSetting {
    Left,              // double, points
    Top,               // double
    Width,             // double
    Height,            // double
    Caption,           // text
    WindowState,       // int32: -4137 maximised, -4140 minimised, -4143 normal
    Visible,           // bool
    Flag4BC,           // bool, kept and handed back unchanged
    Version,           // text, read-only
    ActivePrinter,     // text
    DisplayFullScreen, // bool
    StandardFont,      // text: the font of new workbooks
    StandardFontSize,  // double: the font size of new workbooks
    Zoom,              // int32, 10 to 400: the active sheet of the active workbook
};

class Application : public std::enable_shared_from_this<Application> {
public:
    static std::shared_ptr<Application> Create();

    // --- Settings -----------------------------------------------------------
    Result<PropertyValue> get(AppSetting setting) const;
    Status set(AppSetting setting, const PropertyValue& value);

    // --- Workbooks collection -----------------------------------------------
    // A new workbook with one sheet; it becomes the active workbook.
    Result<std::shared_ptr<Workbook>> addWorkbook();
    int workbookCount() const { return static_cast<int>(workbooks_.size()); }
    // Numbered from 1; null when there is no such workbook.
    std::shared_ptr<Workbook> workbook(int number) const;
    std::shared_ptr<Workbook> activeWorkbook() const;
    // Closes every workbook without saving; stops at the first that a handler keeps open.
    Status closeWorkbooks();

    // Closes the workbooks; afterwards no workbook can be added.
    Status quit();
    bool hasQuit() const { return quit_; }

    // The sink is not owned; pass nullptr to disconnect it.
    void setEventSink(ApplicationEvents* sink) { events_ = sink; }
    ApplicationEvents* eventSink() const { return events_; }

    // Called by a workbook as it closes.
    void forgetWorkbook(const Workbook& book);

private:
    Application() = default;

    struct Settings {
        double left = 0;
        double top = 0;
        double width = 1024;
        double height = 768;
        std::string caption = "Spreadsheet";
        int32_t windowState = -4143;
        bool visible = false;
        bool flag4BC = false;
        std::string activePrinter;
        bool displayFullScreen = false;
        std::string standardFont = "Calibri";
        double standardFontSize = 11;
    };

    Settings settings_;
    std::vector<std::shared_ptr<Workbook>> workbooks_;
    std::weak_ptr<Workbook> active_;
    int booksCreated_ = 0;
    bool quit_ = false;
    ApplicationEvents* events_ = nullptr;
};

} // namespace office::engine
