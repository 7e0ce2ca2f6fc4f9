#pragma once

// The window layer on Qt Widgets: the runtime's WindowSystem. It owns the window
// list, the handle table, event dispatch, the message loop and filter, and the
// hidden owner window. One exists at a time; construct it after the QApplication
// and before InitRuntime, and destroy it before the QApplication.
//
// Everything here runs on the main thread. Requests that arrive on a worker
// (Notify, the property gates, the clipboard, the error box) are carried to the
// main thread first (runtime/MainThreadCalls.h).
//
// Destroyed windows and units are buried rather than deleted: code of theirs may
// still be on the stack (a handler that closed its own window). CollectGarbage
// frees them where no window code runs: at the top of the message loop.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/WindowSystem.h"
#include "runtime/window/EventDispatch.h"
#include "runtime/window/HandleTable.h"
#include "runtime/window/MessageLoop.h"
#include "runtime/window/WindowList.h"

#include <memory>
#include <vector>

class QWidget;

namespace rt {

class MessageFilter;
class HiddenOwner;
class QtTranslations;

class QtWindowSystem final : public WindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    // The installed window system (there must be one).
    static QtWindowSystem& Get();

    // --- WindowSystem ---
    void CreateHiddenOwner() override;
    void LoadTemplate(std::span<const std::byte> data) override;
    void ReleaseWindows() override;
    void DestroyHiddenOwner() override;
    bool ForwardShutdown(int32_t exitCode) override;
    void ShowErrorBox(std::string_view textGbk) override;
    intptr_t Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) override;
    bool SetClipboardText(std::string_view textGbk) override;
    std::string ClipboardText() override;

    WindowList& windows() { return windows_; }
    HandleTable& handles() { return handles_; }
    EventDispatcher& events() { return events_; }
    MessageLoop& loop() { return loop_; }
    QWidget* hiddenOwner() const;

    // The descriptor of a library data type (RuntimeNotify 1002), or null.
    const DataTypeDescriptor* Descriptor(uint32_t dataType) const;
    // True when the type's support library is not there (its units become placeholders).
    bool LibraryMissing(uint32_t dataType) const;
    // The live unit object of (window id, unit id); unit id 0 is the window itself.
    UnitObject* FindUnitObject(uint32_t windowId, uint32_t unitId);
    // True while `unit` is the live object of its (window id, unit id).
    bool IsLive(const UnitObject* unit);

    void Bury(std::unique_ptr<LoadedWindow> window);
    void Bury(std::unique_ptr<UnitObject> unit);
    // Frees what was buried and the widgets waiting for deletion.
    void CollectGarbage();

private:
    intptr_t NotifyOnMainThread(int32_t request, intptr_t param1, intptr_t param2, bool& handled);
    void WindowReleased(uint32_t windowId);

    WindowList windows_;
    HandleTable handles_;
    EventDispatcher events_{windows_};
    MessageLoop loop_{*this};
    std::unique_ptr<MessageFilter> filter_;
    std::unique_ptr<QtTranslations> translations_;
    std::unique_ptr<HiddenOwner> hiddenOwner_;
    std::vector<std::unique_ptr<LoadedWindow>> deadWindows_;
    std::vector<std::unique_ptr<UnitObject>> deadUnits_;
};

} // namespace rt
