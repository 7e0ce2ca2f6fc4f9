#pragma once

// The application's events, raised where the engine has the moment. A "before"
// event's cancel flag, set to true by the handler, calls the operation off.
// Handlers may call back into the engine, including releasing the application:
// the engine keeps the objects it is working on alive until the event returns.

#include <memory>

namespace office::engine {

class Workbook;
class Worksheet;

class ApplicationEvents {
public:
    virtual ~ApplicationEvents() = default;

    virtual void workbookActivate(const std::shared_ptr<Workbook>&) {}
    virtual void workbookDeactivate(const std::shared_ptr<Workbook>&) {}
    virtual void workbookBeforeClose(const std::shared_ptr<Workbook>&, bool& /*cancel*/) {}
    virtual void workbookBeforeSave(const std::shared_ptr<Workbook>&, bool /*saveAsUi*/, bool& /*cancel*/) {}
    virtual void workbookNewSheet(const std::shared_ptr<Workbook>&, const std::shared_ptr<Worksheet>&) {}
    virtual void sheetActivate(const std::shared_ptr<Worksheet>&) {}
    virtual void sheetDeactivate(const std::shared_ptr<Worksheet>&) {}
};

} // namespace office::engine
