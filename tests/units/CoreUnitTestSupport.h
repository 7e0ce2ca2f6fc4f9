#pragma once

// Support for the core unit tests: a stand-in window layer that records the
// events units raise and answers unit lookups, unit creation through a type's
// interface entry, and a bounded event pump.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/WindowSystem.h"
#include "runtime/window/UnitType.h"

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace core_unit_test {

// The application object every widget test needs, made once per process.
QApplication& App();

struct RaisedEvent {
    uint32_t windowId;
    uint32_t unitId;
    int32_t index;
    bool operator==(const RaisedEvent&) const = default;
};

// Installed as the runtime's window system for its lifetime: records compact
// events (answering no result) and finds the units added to it.
class RecordingWindowLayer : public rt::WindowSystem {
public:
    RecordingWindowLayer();
    ~RecordingWindowLayer() override;

    void add(rt::UnitObject& unit) { units_[{unit.windowId(), unit.unitId()}] = &unit; }
    std::vector<RaisedEvent> events;
    // Events of one unit with one index.
    int count(uint32_t unitId, int32_t index) const;

    void CreateHiddenOwner() override {}
    void LoadTemplate(std::span<const std::byte>) override {}
    void ReleaseWindows() override {}
    void DestroyHiddenOwner() override {}
    bool ForwardShutdown(int32_t) override { return false; }
    void ShowErrorBox(std::string_view) override {}
    intptr_t Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) override;
    bool SetClipboardText(std::string_view) override { return false; }

private:
    rt::WindowSystem* previous_;
    std::map<std::pair<uint32_t, uint32_t>, rt::UnitObject*> units_;
};

constexpr uint32_t kWindowId = 0x52010001;

// Creates a unit of `type` under `parent` through its interface entry (null on failure).
std::unique_ptr<rt::UnitObject> CreateUnit(const rt::DataTypeDescriptor& type, std::span<const std::byte> typeData,
                                           QWidget* parent, uint32_t unitId, QRect geometry = {10, 10, 120, 30},
                                           uint32_t style = rt::style::kVisible);

// Property access through the interface entry, as GetUnitProperty and SetUnitProperty do.
rt::PropertyValue ReadProperty(const rt::DataTypeDescriptor& type, rt::UnitObject& unit, int32_t typeProperty);
int32_t WriteProperty(const rt::DataTypeDescriptor& type, rt::UnitObject& unit, int32_t typeProperty,
                      rt::PropertyValue value);
std::vector<std::byte> AllData(const rt::DataTypeDescriptor& type, const rt::UnitObject& unit);

// Processes events until ready() holds or the deadline passes; answers ready().
bool SpinUntil(const std::function<bool()>& ready, std::chrono::milliseconds deadline = std::chrono::seconds(5));

// A top-level window shown and made active, for tests that need focus and input.
std::unique_ptr<QWidget> ShownWindow();

} // namespace core_unit_test
