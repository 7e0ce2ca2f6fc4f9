/*
 * Gives each widget a small integer handle on first request and keeps two maps, handle to guarded
 * pointer and widget to handle. A destroyed connection per widget removes its entries, and handles
 * come from a counter that only grows.
 */
#include "HandleTable.h"

namespace rt {

int32_t HandleTable::HandleOf(QWidget* widget) {
    if (!widget)
        return 0;
    auto found = handles_.find(widget);
    if (found != handles_.end())
        return found->second;
    int32_t handle = next_++;
    widgets_[handle] = widget;
    handles_[widget] = handle;
    QObject::connect(widget, &QObject::destroyed, &guard_, [this, handle, widget] {
        widgets_.erase(handle);
        auto mine = handles_.find(widget);
        // After Clear the same widget may get a newer handle; only the connection whose handle
        // still matches erases the widget's entry.
        if (mine != handles_.end() && mine->second == handle)
            handles_.erase(mine);
    });
    return handle;
}

QWidget* HandleTable::WidgetOf(int32_t handle) const {
    auto found = widgets_.find(handle);
    return found == widgets_.end() ? nullptr : found->second.data();
}

void HandleTable::Clear() {
    widgets_.clear();
    handles_.clear();
}

} // namespace rt
