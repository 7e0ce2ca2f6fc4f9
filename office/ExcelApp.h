#pragma once

// The spreadsheet program unit ("Excel程序", library 5 type 1): a function unit
// that owns one application of the spreadsheet engine and raises its events
// (ExcelAppEvents). It has no window: a function unit never shows, and nothing
// of it needs one.
//
// State: empty -> created (CreateApplication) -> quit requested
// (QuitApplication: the application has closed its workbooks and stays held)
// -> released (the next CreateApplication, or the unit's end). Releasing
// disconnects the event sink and drops the unit's reference; a workbook unit
// that still holds the application keeps it working, without events.
//
// Properties 8-21 pass through to the application's settings; with no
// application a write does nothing and a read answers 0 or "". `Version` and
// `IsCreated` are read-only. Every access runs in the automation error guard.

#include "office/engine/Application.h"
#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <memory>

namespace office {

class ExcelAppEvents;

enum class ExcelAppProperty : int32_t {
    Left = 8,
    Top,
    Width,
    Height,
    Caption,
    WindowState,
    Visible,
    AppFlag4BC,
    Version,
    ActivePrinter,
    DisplayFullScreen,
    StandardFont,
    StandardFontSize,
    Zoom,
    IsCreated,
};
constexpr int32_t kExcelAppPropertyCount = 23;

// Descriptor slot 1 of the library: flags 0x40 | 0x8000 | bit 31, 23 properties.
const rt::DataTypeDescriptor& ExcelAppDescriptor();

class ExcelApp final : public rt::UnitObject {
public:
    explicit ExcelApp(const rt::UnitCreateInfo& info);
    ~ExcelApp() override;

    // Operations 4 and 6 (type property indices, counted from 8).
    int32_t changeProperty(int32_t typeProperty, const rt::PropertyValue& value);
    rt::PropertyValue property(int32_t typeProperty) const;

    // Releases any application held (without quitting it) and starts a new one
    // with the event sink connected; false when that fails, nothing then held.
    bool createApplication();
    // Asks the held application to quit; it stays held.
    void quitApplication();

    // The held application, or null.
    const std::shared_ptr<engine::Application>& application() const { return application_; }

private:
    void release();

    std::shared_ptr<engine::Application> application_;
    std::shared_ptr<ExcelAppEvents> sink_;
};

} // namespace office
