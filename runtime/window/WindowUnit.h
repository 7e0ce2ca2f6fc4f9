#pragma once

// The window type (core data type 1): the unit object of a window's own record.
// Its widget is the top-level window; units live in its client area. The style
// comes from the window type data: border kind, boxes, system menu, Close, start
// position, taskbar, topmost, background colour, title, icon.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/template/WindowTypeData.h"
#include "runtime/window/UnitType.h"

#include <QMainWindow>

#include <array>
#include <functional>

namespace rt {

// The window type's descriptor (flags 0x800000D0, 32 properties, operations 1, 4, 5,
// 6, 8, 10, 11), for the core library's descriptor slot 1.
extern const DataTypeDescriptor kWindowDescriptor;

// Type properties of the window, as indices from 8.
namespace window_property {
constexpr int32_t kTitle = 8;
constexpr int32_t kBorder = 9;
constexpr int32_t kKeptWord3 = 10;
constexpr int32_t kBackgroundColour = 11;
constexpr int32_t kMaximiseBox = 12;
constexpr int32_t kMinimiseBox = 13;
constexpr int32_t kControlBox = 14;
constexpr int32_t kStartPosition = 15;
constexpr int32_t kCloseAllowed = 16;
constexpr int32_t kSoundPlayMode = 17;
constexpr int32_t kEnterMovesFocus = 18;
constexpr int32_t kEscCloses = 19;
constexpr int32_t kF1Help = 20;
constexpr int32_t kHelpContext = 21;
constexpr int32_t kShowInTaskbar = 22;
constexpr int32_t kDragByClientArea = 23;
constexpr int32_t kKeptWord17 = 24;
constexpr int32_t kAlwaysOnTop = 25;
constexpr int32_t kKeptWord19 = 26;
constexpr int32_t kWindowClassName = 27;
constexpr int32_t kBackgroundPicture = 28;
constexpr int32_t kIcon = 29;
constexpr int32_t kBackgroundSound = 30;
constexpr int32_t kHelpFile = 31;
constexpr int32_t kCount = 32;
} // namespace window_property

// The window type's property descriptors, the common ones first; made from its property table.
extern const std::array<PropertyDescriptor, window_property::kCount> kWindowPropertyDescriptors;

// The top-level widget: a close request goes to the runtime's close rules.
class WindowWidget : public QMainWindow {
public:
    WindowWidget(uint32_t windowId, QWidget* owner, Qt::WindowFlags flags);

    // Called on each change that may follow the window manager framing the window.
    void SetFrameWatcher(std::function<void()> watcher) { frameWatcher_ = std::move(watcher); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    uint32_t windowId_;
    std::function<void()> frameWatcher_;
};

class WindowUnit : public UnitObject {
public:
    WindowUnit(const UnitCreateInfo& info, WindowTypeData data);

    const WindowTypeData& data() const { return data_; }
    QWidget* clientArea() const { return client_; }
    WindowWidget* window() const { return static_cast<WindowWidget*>(widget()); }

    // Shows the window per its start position (step 13 of loading).
    void ShowPerStartPosition();
    // Brings the window to the front, restoring it when minimised.
    void BringForward();
    // Replaces the menu bar (null: none); the old one is deleted once control is back in the loop.
    void SetMenuBar(QMenuBar* bar);
    // The outer rectangle: on the screen, frame included.
    QRect OuterGeometry() const;
    // Moves and resizes by the outer rectangle.
    void MoveOuter(int left, int top);
    void ResizeOuter(int width, int height);

    // Operations 4 and 6 on the type properties (index - 8).
    int32_t SetTypeProperty(int32_t typeProperty, const PropertyValue& value);
    PropertyValue GetTypeProperty(int32_t typeProperty) const;

private:
    Qt::WindowFlags Flags() const;
    void ApplyStyle();
    void ApplyBackground();
    void ApplyIcon();
    bool Resizable() const;
    // The stored size is the outer one: once the frame is known, the client area becomes
    // what is left inside it.
    void FitOuterToFrame();
    // Raises event 4 with the client area's width and height.
    void RaiseSizeChanged();

    WindowTypeData data_;
    QWidget* client_ = nullptr;
    QSize pendingOuter_; // valid until the frame is known
    QSize reportedClient_;
};

} // namespace rt
