/*
 * Implements the window data type. An operation table routes the runtime's create, property, data
 * and query operations to a WindowUnit, whose widget is a WindowWidget (a QMainWindow) with a
 * plain or sunken-framed client widget as its central widget. The unit turns its type data into Qt
 * window flags and applies them again when a style property changes. The stored size is the outer
 * one, but Qt sizes the inner window, so the constructor keeps that size pending until a frame
 * appears. The widget's event hook then refits the window and raises the size event when the
 * client size changed. Close requests bypass Qt and go to RequestWindowClose.
 */
#include "WindowUnit.h"

#include "runtime/EventNumbers.h"
#include "runtime/Gbk.h"
#include "runtime/template/TemplateReader.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/QtColour.h"
#include "runtime/window/WindowLoader.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>

namespace rt {
namespace {

namespace wp = window_property;

// From a live window the size event carries the client area's width and height.
constexpr int32_t kSizeChangedEvent = window_event::kSizeChanged;

// Template text is GBK; Qt receives it converted to UTF-8.
QString FromGbk(std::string_view gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

// --- Operations ------------------------------------------------------------------------

UnitObject* Create(const UnitCreateInfo& info) {
    // Unreadable type data yields null, so no unit is made; otherwise the caller receives a new
    // heap object.
    auto data = ReadWindowTypeData(info.typeData);
    if (!data)
        return nullptr;
    return new WindowUnit(info, std::move(data).value());
}

// The static_cast holds because these functions are reached only through kWindowDescriptor's
// table, whose units Create makes as WindowUnit.
int32_t PropertyChanged(UnitObject& unit, int32_t typeProperty, const PropertyValue& value) {
    return static_cast<WindowUnit&>(unit).SetTypeProperty(typeProperty, value);
}

// Serialises the live data_, so changes made through SetTypeProperty are part of what is written
// back.
std::vector<std::byte> GetAllData(const UnitObject& unit) {
    return WriteWindowTypeData(static_cast<const WindowUnit&>(unit).data());
}

PropertyValue GetProperty(UnitObject& unit, int32_t typeProperty) {
    return static_cast<WindowUnit&>(unit).GetTypeProperty(typeProperty);
}

// The window claims no key, is no button and is offered no messages (no flag 0x20).
bool ClaimsKey(UnitObject&, int32_t) { return false; }
bool IsDefaultButton(UnitObject&) { return false; }
bool OfferMessage(UnitObject&, QObject*, QEvent*) { return false; }

const OperationEntry kOperations[] = {
    {op::kCreate, AsOperation(op::Create(&Create))},
    {op::kPropertyChanged, AsOperation(op::PropertyChanged(&PropertyChanged))},
    {op::kGetAllData, AsOperation(op::GetAllData(&GetAllData))},
    {op::kGetProperty, AsOperation(op::GetProperty(&GetProperty))},
    {op::kClaimsKey, AsOperation(op::ClaimsKey(&ClaimsKey))},
    {op::kIsDefaultButton, AsOperation(op::IsDefaultButton(&IsDefaultButton))},
    {op::kOfferMessage, AsOperation(op::OfferMessage(&OfferMessage))},
};

} // namespace

const DataTypeDescriptor kWindowDescriptor = {
    .name = "\xB4\xB0\xBF\xDA", // 窗口
    .englishName = "window",
    .flags = typeflag::kBuiltIn | typeflag::kWindowType | typeflag::kWindowUnit | typeflag::kWindowOwn,
    .propertyCount = wp::kCount,
    .properties = kWindowPropertyDescriptors.data(),
    .interfaceEntry = &InterfaceEntryOf<kOperations>,
};

// --- Widget ------------------------------------------------------------------------------

WindowWidget::WindowWidget(uint32_t windowId, QWidget* owner, Qt::WindowFlags flags)
    : QMainWindow(owner, flags), windowId_(windowId) {}

// The base class runs first, so geometry and frame are already updated when the watcher reads
// them; its return value is passed on unchanged.
bool WindowWidget::event(QEvent* event) {
    bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::LayoutRequest:
        if (frameWatcher_)
            frameWatcher_();
        break;
    default:
        break;
    }
    return handled;
}

// Ignoring stops Qt from closing the window itself, which lets a handler that answers 0 keep it
// open.
void WindowWidget::closeEvent(QCloseEvent* event) {
    // The runtime decides (events 12 and 1) and destroys the window itself.
    event->ignore();
    RequestWindowClose(windowId_);
}

// --- Unit ---------------------------------------------------------------------------------

WindowUnit::WindowUnit(const UnitCreateInfo& info, WindowTypeData data)
    : UnitObject(info, nullptr), data_(std::move(data)) {
    // Flags() reads data_, which the initialiser list has already filled.
    auto* window = new WindowWidget(info.windowId, info.parent, Flags());
    if (data_.border == WindowBorder::ResizableSunken || data_.border == WindowBorder::FixedSunken) {
        auto* frame = new QFrame;
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        client_ = frame;
    } else {
        client_ = new QWidget;
    }
    client_->setObjectName("client");
    window->setCentralWidget(client_);
    if (info.menuBar)
        window->setMenuBar(info.menuBar);
    window->setFont(ToQFont(DefaultGuiFont()));
    window->setWindowTitle(FromGbk(data_.title));
    window->move(info.left, info.top);
    // Negative template sizes are clamped to 0.
    window->resize(std::max(info.width, 0), std::max(info.height, 0));
    // Centres on the available area, falling back to the primary screen. Example: available
    // 1920x1040 at the origin, whose centre is (959,519), and a 400x300 window give a position of
    // (759,369).
    if (data_.startPosition == StartPosition::Centred) {
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
    if (!Resizable())
        window->setFixedSize(window->size());
    if (info.style & style::kDisabled)
        window->setEnabled(false);
    // Until a window manager frames the window there is no frame: the size stays the
    // client size, as it stays for good where no frame is drawn.
    if (data_.border != WindowBorder::None)
        pendingOuter_ = window->size();
    // Fitting runs before reporting, so the size event carries the client size after the outer
    // size has been applied.
    window->SetFrameWatcher([this] {
        FitOuterToFrame();
        RaiseSizeChanged();
    });
    setWidget(window);
    // Both run after setWidget because ApplyIcon works through widget().
    ApplyBackground();
    ApplyIcon();
}

bool WindowUnit::Resizable() const {
    switch (data_.border) {
    case WindowBorder::Resizable:
    case WindowBorder::ResizableToolWindow:
    case WindowBorder::ResizableSunken:
        return true;
    default:
        return false;
    }
}

// CustomizeWindowHint makes Qt show only the hints added here. A caption is requested when there
// is a title or a control box.
Qt::WindowFlags WindowUnit::Flags() const {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (data_.border == WindowBorder::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        if (!data_.title.empty() || data_.controlBox)
            flags |= Qt::WindowTitleHint;
        if (data_.controlBox)
            flags |= Qt::WindowSystemMenuHint;
        if (data_.controlBox && data_.closeAllowed)
            flags |= Qt::WindowCloseButtonHint;
    }
    if (data_.border == WindowBorder::ResizableToolWindow || data_.border == WindowBorder::FixedToolWindow)
        flags |= Qt::Tool;
    // The boxes show only beside a system menu (Qt would otherwise add menu and caption itself).
    bool systemMenu = data_.border != WindowBorder::None && data_.controlBox;
    if (systemMenu && data_.maximiseBox)
        flags |= Qt::WindowMaximizeButtonHint;
    if (systemMenu && data_.minimiseBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (data_.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// Visibility is read before setWindowFlags, because that call hides a visible top-level window.
// Resizable borders lift the limits that an earlier setFixedSize set.
void WindowUnit::ApplyStyle() {
    QWidget* w = widget();
    bool visible = w->isVisible();
    w->setWindowFlags(Flags());
    if (Resizable()) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        w->setFixedSize(w->size());
    }
    // Changing the flags hides a top-level widget.
    if (visible)
        w->show();
}

// kButtonFaceColour keeps the palette's button colour; any other value is used as stored. autoFill
// makes the client paint that colour.
void WindowUnit::ApplyBackground() {
    QPalette palette = client_->palette();
    QColor colour = palette.color(QPalette::Button);
    if (data_.backgroundColour != kButtonFaceColour)
        colour = ToQColor(data_.backgroundColour);
    palette.setColor(QPalette::Window, colour);
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
}

// Any image format QPixmap can decode is accepted; empty or undecodable bytes clear the icon.
void WindowUnit::ApplyIcon() {
    QPixmap icon;
    if (!data_.icon.empty() &&
        icon.loadFromData(reinterpret_cast<const uchar*>(data_.icon.data()), static_cast<uint>(data_.icon.size())))
        widget()->setWindowIcon(icon);
    else
        widget()->setWindowIcon(QIcon());
}

// Maximised is honoured only for resizable borders; otherwise the window is shown at its normal
// size.
void WindowUnit::ShowPerStartPosition() {
    QWidget* w = widget();
    if (data_.startPosition == StartPosition::Minimised)
        w->showMinimized();
    else if (data_.startPosition == StartPosition::Maximised && Resizable())
        w->showMaximized();
    else
        w->show();
}

void WindowUnit::BringForward() {
    QWidget* w = widget();
    if (w->isMinimized())
        w->showNormal();
    else {
        w->raise();
        w->activateWindow();
    }
}

void WindowUnit::SetMenuBar(QMenuBar* bar) {
    // The old bar is hidden and deleted later: its own action may be what is running.
    window()->setMenuWidget(bar);
}

QRect WindowUnit::OuterGeometry() const { return widget()->frameGeometry(); }

// For a top-level widget, move() places the frame's top-left corner, so this is an outer position.
void WindowUnit::MoveOuter(int left, int top) { widget()->move(left, top); }

// Returns early while nothing is pending or no frame is measured yet, and waits for a later event.
// The pending size is cleared before ResizeOuter so that it is not stored again. Example: pending
// 400x300 with a 16x39 frame gives a 384x261 window.
void WindowUnit::FitOuterToFrame() {
    if (!pendingOuter_.isValid())
        return;
    QWidget* w = widget();
    QSize frame = w->frameGeometry().size() - w->geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    QSize outer = pendingOuter_;
    pendingOuter_ = QSize();
    ResizeOuter(outer.width(), outer.height());
}

// reportedClient_ starts as an invalid QSize, so the first call always raises the event; after
// that, only a change does.
void WindowUnit::RaiseSizeChanged() {
    if (client_->size() == reportedClient_)
        return;
    reportedClient_ = client_->size();
    RaiseEvent(kSizeChangedEvent, {reportedClient_.width(), reportedClient_.height()});
}

// Until the frame is known, inner equals outer, and the request replaces the pending size so
// FitOuterToFrame applies it once the frame is known. Non-resizable windows use setFixedSize so
// the user cannot resize them.
void WindowUnit::ResizeOuter(int width, int height) {
    QWidget* w = widget();
    QSize frame = w->frameGeometry().size() - w->geometry().size();
    if (pendingOuter_.isValid() && frame.width() <= 0 && frame.height() <= 0)
        pendingOuter_ = QSize(width, height); // applied again once the frame is known
    QSize inner(std::max(width - frame.width(), 0), std::max(height - frame.height(), 0));
    if (Resizable())
        w->resize(inner);
    else
        w->setFixedSize(inner);
}

} // namespace rt
