#pragma once

// A live unit: the object the runtime creates for a record of a loaded window. It
// keeps its window id and unit id and, unless it is a function unit, its widget,
// which the object owns. The runtime reaches it by (window id, unit id) through
// RuntimeNotify 2006/2007 (FindUnit, UnitOf), and from a widget through
// UnitObject::FromWidget (the private message 0x8002). The operations a unit type
// answers are in UnitType.h.

#include "runtime/Value.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

class QMenuBar;

namespace rt {

// --- Style bits passed to Create ----------------------------------------------------

namespace style {
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kDisabled = 0x08000000;
constexpr uint32_t kTabStop = 0x00010000;
} // namespace style

// --- Private messages (QEvent types with the classic numbers) --------------------------

enum class PrivateMessage : int {
    UnitFromHandle = 0x8002,
    WindowLoaded = 0x8004, // to the window, after all units exist
    UnitLoaded = 0x806F,   // to every unit, last to first, after all units exist
    UnitShown = 0x8076,    // to every unit, last to first, after the window is shown
    ForwardedShutdown = 0x83E7,
};
constexpr QEvent::Type EventType(PrivateMessage m) { return static_cast<QEvent::Type>(static_cast<int>(m)); }

// --- Creation --------------------------------------------------------------------------

struct UnitCreateInfo {
    std::span<const std::byte> typeData; // the record's type data; may be empty (use defaults)
    uint32_t style = 0;                  // style:: bits
    QWidget* parent = nullptr;           // units: the window's client area; the window: its owner
    int32_t controlId = 0;               // 100, 110, 120 ... in creation order
    QMenuBar* menuBar = nullptr;         // the window only; ownership passes to the window
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t windowId = 0;
    uint32_t unitId = 0;
};

// --- Live units ------------------------------------------------------------------------

class UnitObject {
public:
    // widget: the unit's window (null for a function unit); the object takes ownership.
    UnitObject(const UnitCreateInfo& info, QWidget* widget);
    virtual ~UnitObject();
    UnitObject(const UnitObject&) = delete;
    UnitObject& operator=(const UnitObject&) = delete;

    uint32_t windowId() const { return windowId_; }
    uint32_t unitId() const { return unitId_; }
    int32_t controlId() const { return controlId_; }
    QWidget* widget() const { return widget_; }

    // The runtime's private messages 0x8004, 0x806F and 0x8076; nothing by default.
    virtual void OnPrivateMessage(PrivateMessage) {}

    // The unit object a widget belongs to (the widget itself or its nearest unit ancestor).
    static UnitObject* FromWidget(const QWidget* widget);

    // Raises event `index` with up to five one-word arguments (compact form). Answers the
    // handler's result, or nothing when no handler ran or it returned no result.
    std::optional<int32_t> RaiseEvent(int32_t index, std::initializer_list<int32_t> args = {}) const;

protected:
    // Replaces the unit's widget (re-creation inside the unit); the old one is deleted.
    void setWidget(QWidget* widget);

private:
    uint32_t windowId_;
    uint32_t unitId_;
    int32_t controlId_;
    QPointer<QWidget> widget_;
};

// The live unit object of (window id, unit id) through RuntimeNotify 2007: a missing
// or unloaded unit is a runtime error ("指定窗口或窗口组件不存在或尚未载入").
UnitObject& UnitOf(const Triplet& unitReference);
// The same through RuntimeNotify 2006: null when there is none.
UnitObject* FindUnit(uint32_t windowId, uint32_t unitId);

} // namespace rt
