/*
 * Keeps each template window in its own heap entry, with its live instance while it is loaded.
 * find scans the entries by window id, while loaded and anyLoaded look at the live pointer.
 * LoadedWindow holds one unit slot per record, with slot 0 for the window unit, and frees the
 * slots last to first.
 */
#include "WindowList.h"

#include "runtime/window/WindowUnit.h"

namespace rt {

// One empty unit slot per record, filled by setUnit as the units are created.
LoadedWindow::LoadedWindow(uint32_t windowId, std::vector<TemplateRecord> records)
    : windowId_(windowId), records_(std::move(records)), units_(records_.size()) {}

LoadedWindow::~LoadedWindow() {
    // Units before the window whose widget holds theirs, each from the last to the first.
    for (size_t i = units_.size(); i-- > 0;)
        units_[i].reset();
}

// at() throws for an index past the records.
void LoadedWindow::setUnit(size_t i, std::unique_ptr<UnitObject> unit) { units_.at(i) = std::move(unit); }

std::unique_ptr<UnitObject> LoadedWindow::takeUnit(size_t i) { return std::move(units_.at(i)); }

WindowUnit* LoadedWindow::window() const { return static_cast<WindowUnit*>(unitAt(0)); }

QWidget* LoadedWindow::topLevel() const { return window() ? window()->widget() : nullptr; }

QWidget* LoadedWindow::clientArea() const { return window() ? window()->clientArea() : nullptr; }

int32_t LoadedWindow::recordIndex(uint32_t unitId) const {
    // Id 0 and kWindowRecordId both name the window record at index 0, and -1 means no record has
    // the id.
    if (unitId == 0 || unitId == kWindowRecordId)
        return 0;
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].id == unitId)
            return static_cast<int32_t>(i);
    return -1;
}

void WindowList::Register(TemplateWindow window) {
    auto entry = std::make_unique<WindowEntry>();
    entry->model = std::move(window);
    entries_.push_back(std::move(entry));
}

WindowEntry* WindowList::find(uint32_t windowId) {
    for (auto& entry : entries_)
        if (entry->model.id == windowId)
            return entry.get();
    return nullptr;
}

LoadedWindow* WindowList::loaded(uint32_t windowId) {
    WindowEntry* entry = find(windowId);
    return entry ? entry->live.get() : nullptr;
}

bool WindowList::anyLoaded() const {
    for (const auto& entry : entries_)
        if (entry->live)
            return true;
    return false;
}

} // namespace rt
