/*
 * Implements the runtime's window system on Qt Widgets. The constructor registers the object as
 * the runtime's only window system, installs Qt's translations, and ties the message loop's idle
 * work to the event dispatcher. Templates are read and their windows registered in the window
 * list. Notify carries runtime requests to the main thread and answers them by request number.
 * Closed windows and units wait in the dead lists until CollectGarbage frees them, units first and
 * then the widgets queued for deferred deletion.
 */
#include "QtWindowSystem.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/RuntimeApp.h"
#include "runtime/UnmarkedText.h"
#include "runtime/template/TemplateReader.h"
#include "runtime/window/HiddenOwner.h"
#include "runtime/window/MessageFilter.h"
#include "runtime/window/QtTranslations.h"
#include "runtime/window/WindowLoader.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

#include <cassert>

namespace rt {
namespace {

// Platforms without a display: the error box goes to standard error only.
bool HasDisplay() {
    // The offscreen and minimal platforms count as having no display, so ShowErrorBox shows
    // nothing on them.
    QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

// Every handler offset must name an entry of the program's handler table (or be -1).
bool HandlersResolve(const WindowTemplate& model) {
    const ProgramDescription* program = RuntimeApp::Instance().program;
    const uint32_t count = program ? program->handlerCount : 0;
    // An offset passes when it is kNoHandler or lies in [0, count). With count 3, offsets 0 to 2
    // pass and 3 fails. With no program, count is 0, so only kNoHandler passes.
    auto ok = [&](int32_t offset) {
        return offset == kNoHandler || (offset >= 0 && static_cast<uint32_t>(offset) < count);
    };
    for (const TemplateWindow& window : model.windows)
        for (const TemplateRecord& record : window.records) {
            // A menu item record carries a single handler offset; every other record is checked
            // through each of its unit's event bindings.
            if (const MenuItemRecord* item = record.menuItem()) {
                if (!ok(item->handlerOffset))
                    return false;
            } else {
                for (const EventBinding& binding : record.unit()->events)
                    if (!ok(binding.handlerOffset))
                        return false;
            }
        }
    return true;
}

} // namespace

// filter_ is built in the initialiser because the connection below uses it as the context object.
// Resetting filter_ therefore also ends the idle connection.
QtWindowSystem::QtWindowSystem() : filter_(std::make_unique<MessageFilter>(*this)) {
    assert(qApp && "the window layer needs a QApplication");
    auto& app = RuntimeApp::Instance();
    assert(!app.windowSystem);
    app.windowSystem = this;
    // The runtime decides when the program ends, not the last window's close.
    QApplication::setQuitOnLastWindowClosed(false);
    translations_ = std::make_unique<QtTranslations>();
    // aboutToBlock fires each time the dispatcher is about to wait for events, so idle callbacks
    // run whenever the queue has drained.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, filter_.get(),
                     [this] { loop_.RunIdle(); });
}

QtWindowSystem::~QtWindowSystem() {
    auto& app = RuntimeApp::Instance();
    // The wake routine is cleared first, so no worker call reaches the hidden owner while it is
    // being torn down.
    app.mainCalls->SetWakeRoutine(nullptr);
    // Windows still loaded are buried and freed by CollectGarbage, so they follow the same order
    // as windows closed at run time: units, then windows, then deferred widgets.
    for (auto& entry : windows_.entries())
        if (entry->live)
            deadWindows_.push_back(std::move(entry->live));
    windows_.Clear();
    CollectGarbage();
    hiddenOwner_.reset();
    filter_.reset();
    translations_.reset();
    if (app.windowSystem == this)
        app.windowSystem = nullptr;
}

QtWindowSystem& QtWindowSystem::Get() {
    auto* system = static_cast<QtWindowSystem*>(RuntimeApp::Instance().windowSystem);
    assert(system);
    return *system;
}

void QtWindowSystem::CreateHiddenOwner() {
    hiddenOwner_ = std::make_unique<HiddenOwner>();
    // The routine captures nothing and looks up the owner on every call. If the owner is gone, a
    // wake request does nothing.
    RuntimeApp::Instance().mainCalls->SetWakeRoutine([](int delayMs) {
        if (auto* owner = static_cast<HiddenOwner*>(QtWindowSystem::Get().hiddenOwner()))
            owner->WakeForCalls(delayMs);
    });
}

QWidget* QtWindowSystem::hiddenOwner() const { return hiddenOwner_.get(); }

void QtWindowSystem::DestroyHiddenOwner() {
    RuntimeApp::Instance().mainCalls->SetWakeRoutine(nullptr);
    hiddenOwner_.reset();
}

void QtWindowSystem::LoadTemplate(std::span<const std::byte> data) {
    auto model = ReadWindowTemplate(data);
    // The template must parse, and every handler offset must resolve, before any window is
    // registered.
    if (!model || !HandlersResolve(model.value()))
        ShowRuntimeError(Gbk("载入窗口模板数据段出错!"), 0);
    for (TemplateWindow& window : model.value().windows)
        windows_.Register(std::move(window));
}

void QtWindowSystem::ReleaseWindows() {
    // Idle callbacks are dropped before the windows they may touch go away.
    loop_.ClearIdleCallbacks();
    for (auto& entry : windows_.entries()) {
        if (!entry->live)
            continue;
        // Once destroying is set, FindUnitObject answers null for this window, even though the
        // object lives on until CollectGarbage.
        entry->live->destroying = true;
        // The window is only hidden here; its widgets are deleted later with the buried window.
        if (QWidget* top = entry->live->topLevel())
            top->hide();
        deadWindows_.push_back(std::move(entry->live));
    }
    windows_.Clear();
}

bool QtWindowSystem::ForwardShutdown(int32_t exitCode) {
    // Without a hidden owner there is nothing to send the shutdown to, so the answer is false.
    if (!hiddenOwner_)
        return false;
    // Sent, not posted: the worker waits while the main thread runs the shutdown.
    return MainCalls().Run(
        [](void* code) {
            // The code pointer refers to this frame's exitCode. It stays valid because the call is
            // sent and the worker waits for it.
            PrivateEvent message(PrivateMessage::ForwardedShutdown, *static_cast<int32_t*>(code));
            QCoreApplication::sendEvent(QtWindowSystem::Get().hiddenOwner(), &message);
        },
        &exitCode);
}

void QtWindowSystem::ShowErrorBox(std::string_view textGbk) {
    if (!HasDisplay())
        return;
    // The view is copied into a string this frame owns, because the main-thread lambda captures it
    // by reference.
    std::string text(textGbk);
    RunOnMainThread(
        [&] { QMessageBox::critical(nullptr, QString::fromUtf8("错误"), QString::fromStdString(GbkToUtf8(text))); });
}

bool QtWindowSystem::SetClipboardText(std::string_view textGbk) {
    std::string text(textGbk);
    return RunOnMainThread([&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // With no clipboard the text is not set and the answer is false.
        if (!clipboard)
            return false;
        clipboard->setText(QString::fromStdString(GbkToUtf8(text)));
        return true;
    });
}

std::string QtWindowSystem::ClipboardText() {
    return RunOnMainThread([] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard's text names no encoding the tool can trust: an 8-bit text offered as
        // UTF-8 may be GBK bytes that merely read as UTF-8, so it gets the rule of an
        // unmarked numbers file.
        return clipboard ? UnmarkedTextToGbk(clipboard->text().toStdString()) : std::string();
    });
}

intptr_t QtWindowSystem::Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) {
    // On the main thread the request is answered directly, without a hand-off.
    if (MainThreadCalls::OnMainThread())
        return NotifyOnMainThread(request, param1, param2, handled);
    return RunOnMainThread([&] { return NotifyOnMainThread(request, param1, param2, handled); });
}

intptr_t QtWindowSystem::NotifyOnMainThread(int32_t request, intptr_t param1, intptr_t param2, bool& handled) {
    // handled starts true; only the default case clears it.
    handled = true;
    const auto windowId = static_cast<uint32_t>(param1);
    const auto unitId = static_cast<uint32_t>(param2);
    switch (request) {
    case notify::kWindowList:
        // The window list is handed over as its address in an integer.
        return reinterpret_cast<intptr_t>(&windows_);
    case notify::kDataTypeDescriptor:
        return reinterpret_cast<intptr_t>(Descriptor(static_cast<uint32_t>(param1)));
    case notify::kWindowReleased:
        WindowReleased(windowId);
        return 0;
    case notify::kFindUnitObject:
        return reinterpret_cast<intptr_t>(FindUnitObject(windowId, unitId));
    case notify::kUnitObject:
        // A found unit is answered as its address. A missing one, or one in a window being
        // destroyed, raises the runtime error.
        if (UnitObject* unit = FindUnitObject(windowId, unitId))
            return reinterpret_cast<intptr_t>(unit);
        ShowRuntimeError(Gbk("指定窗口或窗口组件不存在或尚未载入"), 0);
    case notify::kRaiseEventCompact:
        // param1 is the address of the caller's record. The caller reads resultPresent and result
        // back from that same record.
        return events_.RaiseCompact(*reinterpret_cast<CompactEventRecord*>(param1));
    case notify::kRaiseEventTyped:
        return events_.RaiseTyped(*reinterpret_cast<TypedEventRecord*>(param1));
    case notify::kUnitFromHandle:
        // param1 is a handle number. The handle table gives its widget, and FromWidget climbs to
        // the nearest unit.
        return reinterpret_cast<intptr_t>(UnitObject::FromWidget(handles_.WidgetOf(static_cast<int32_t>(param1))));
    default:
        // Unknown requests answer 0 with handled false, so the caller knows that nothing answered
        // them.
        handled = false;
        return 0;
    }
}

void QtWindowSystem::WindowReleased(uint32_t) {
    // The window id plays no part here. The loop quits only when no window is left loaded and the
    // program has started.
    if (!windows_.anyLoaded() && RuntimeApp::Instance().programStarted)
        loop_.PostQuit();
}

const DataTypeDescriptor* QtWindowSystem::Descriptor(uint32_t dataType) const {
    if (IsBaseType(dataType) || IsArrayType(dataType))
        return nullptr;
    const auto& libraries = RuntimeApp::Instance().libraries;
    // The high 16 bits hold a 1-based library number and the low 16 bits a 1-based type number.
    // For example, 0x00020003 selects libraries[1] and then dataTypes[2].
    uint32_t library = dataType >> 16;
    uint32_t type = dataType & 0xFFFF;
    if (library == 0 || library > libraries.size() || type == 0)
        return nullptr;
    const LibraryRecord* record = libraries[library - 1];
    if (!record || !record->dataTypes || type > static_cast<uint32_t>(record->dataTypeCount))
        return nullptr;
    const DataTypeDescriptor* descriptor = &record->dataTypes[type - 1];
    return descriptor->empty() ? nullptr : descriptor;
}

bool QtWindowSystem::LibraryMissing(uint32_t dataType) const {
    if (IsBaseType(dataType))
        return false;
    const auto& libraries = RuntimeApp::Instance().libraries;
    uint32_t library = dataType >> 16;
    // Library number 0, a number past the list, or an empty slot all count as missing.
    return library == 0 || library > libraries.size() || libraries[library - 1] == nullptr;
}

UnitObject* QtWindowSystem::FindUnitObject(uint32_t windowId, uint32_t unitId) {
    LoadedWindow* live = windows_.loaded(windowId);
    if (!live || live->destroying)
        return nullptr;
    int32_t index = live->recordIndex(unitId);
    // A negative record index means the unit id is not in this window.
    return index < 0 ? nullptr : live->unitAt(static_cast<size_t>(index));
}

bool QtWindowSystem::IsLive(const UnitObject* unit) {
    // The pointer is compared by identity, so an object no longer stored for its ids answers
    // false.
    return unit && FindUnitObject(unit->windowId(), unit->unitId()) == unit;
}

void QtWindowSystem::Bury(std::unique_ptr<LoadedWindow> window) { deadWindows_.push_back(std::move(window)); }

void QtWindowSystem::Bury(std::unique_ptr<UnitObject> unit) { deadUnits_.push_back(std::move(unit)); }

void QtWindowSystem::CollectGarbage() {
    // Units before windows: a unit's widget lives inside its window's widget.
    deadUnits_.clear();
    deadWindows_.clear();
    // Objects passed to deleteLater are deleted now, rather than at a later turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace rt
