#pragma once

// Window handles: small non-zero integers that stand for live widgets, so the
// tool and the units never hold widget pointers. A handle stays valid while its
// widget lives; a destroyed widget's handle answers null and is never reused.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <unordered_map>

namespace rt {

class HandleTable {
public:
    // The widget's handle, given out on first request; 0 for null.
    int32_t HandleOf(QWidget* widget);
    // The live widget of a handle, or null.
    QWidget* WidgetOf(int32_t handle) const;
    // Empties the table (shutdown).
    void Clear();

private:
    QObject guard_; // ends the destroyed connections with the table
    int32_t next_ = 1;
    std::unordered_map<int32_t, QPointer<QWidget>> widgets_;
    std::unordered_map<const QWidget*, int32_t> handles_;
};

} // namespace rt
