#pragma once

// One live instance of a template window: the working copy of its records, the
// unit objects created from them, its menu and the state of its load and close.
// The template's own records stay untouched while the window is loaded.

#include "runtime/template/WindowTemplate.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/UnitType.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QEventLoop;
class QMenuBar;

namespace rt {

class WindowUnit;

class LoadedWindow {
public:
    LoadedWindow(uint32_t windowId, std::vector<TemplateRecord> records);
    ~LoadedWindow();

    uint32_t windowId() const { return windowId_; }
    std::vector<TemplateRecord>& records() { return records_; }
    const std::vector<TemplateRecord>& records() const { return records_; }
    UnitRecord& windowRecord() { return *records_.front().unit(); }

    // The unit object of record i, or null (menu items, units not created).
    UnitObject* unitAt(size_t i) const { return i < units_.size() ? units_[i].get() : nullptr; }
    void setUnit(size_t i, std::unique_ptr<UnitObject> unit);
    std::unique_ptr<UnitObject> takeUnit(size_t i);
    // The window's own unit (record 0), null before it is created.
    WindowUnit* window() const;
    // The window's top-level widget and its client area (the units' parent).
    QWidget* topLevel() const;
    QWidget* clientArea() const;
    // The record index of a unit id (0 and the window's own id give record 0), or -1.
    int32_t recordIndex(uint32_t unitId) const;

    // The accelerator table built from the menu items' shortcut keys.
    std::vector<Accelerator> menuAccelerators;

    bool reload = false;
    bool modal = false;
    bool shown = false;      // step 15 done
    bool destroying = false; // events no longer reach this window's units
    QEventLoop* modalLoop = nullptr;
    std::vector<QPointer<QWidget>> disabledByModal;

private:
    uint32_t windowId_;
    std::vector<TemplateRecord> records_;
    std::vector<std::unique_ptr<UnitObject>> units_;
};

} // namespace rt
