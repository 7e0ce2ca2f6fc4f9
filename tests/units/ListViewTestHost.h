#pragma once

// A stand-in for the window layer in the tests of the list view and the
// drag-and-drop object: it finds live units by (window id, unit id) and by window
// handle, and records the events units raise, answering them as a test scripts.
// Events raised while dispatch is suspended reach no handler, as in the runtime.

#include "runtime/WindowSystem.h"
#include "runtime/window/UnitType.h"

#include <QApplication>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace units_test {

// The one application object of the test process (offscreen), made on first use.
QApplication& Application();

struct RaisedEvent {
    uint32_t windowId = 0;
    uint32_t unitId = 0;
    int32_t index = 0;
    std::vector<int32_t> args;      // compact form
    std::vector<std::string> texts; // typed form: the texts the argument records carry, read during the call
    bool typed = false;
};

class UnitHost final : public rt::WindowSystem {
public:
    UnitHost();
    ~UnitHost() override;
    UnitHost(const UnitHost&) = delete;
    UnitHost& operator=(const UnitHost&) = delete;

    // Makes a unit findable; answers the window handle that now names its widget.
    int32_t add(rt::UnitObject& unit);
    void remove(const rt::UnitObject& unit);

    std::vector<RaisedEvent> events;
    // A handler's result for an event; nothing: the handler returns no result.
    std::function<std::optional<int32_t>(const RaisedEvent&)> answer;

    std::vector<RaisedEvent> eventsWithIndex(int32_t index) const;

    // rt::WindowSystem
    void CreateHiddenOwner() override {}
    void LoadTemplate(std::span<const std::byte>) override {}
    void ReleaseWindows() override {}
    void DestroyHiddenOwner() override {}
    bool ForwardShutdown(int32_t) override { return false; }
    void ShowErrorBox(std::string_view) override {}
    intptr_t Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) override;
    bool SetClipboardText(std::string_view) override { return false; }

private:
    intptr_t raise(RaisedEvent event, int32_t& resultPresent);

    rt::WindowSystem* previous_ = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, rt::UnitObject*> units_;
    std::map<int32_t, rt::UnitObject*> handles_;
    int32_t nextHandle_ = 0x100;
};

} // namespace units_test
