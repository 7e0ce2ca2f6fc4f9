/*
 * Provides support for the core unit tests: one QApplication made on first use and owned by a
 * gtest global environment, a window layer that records raised events, unit creation and property
 * access through a type's operations, and a bounded event pump. RecordingWindowLayer swaps itself
 * in as RuntimeApp's window system for its lifetime and puts back the one it replaced. Nested
 * layers must therefore be destroyed in reverse order of creation. The layer answers unit lookups
 * only for units passed to add().
 */
#include "CoreUnitTestSupport.h"

#include "runtime/Gates.h"
#include "runtime/RuntimeApp.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace core_unit_test {

namespace {

// The application lives for the whole test run and goes before the process's own
// exit handlers, which Qt's globals do not survive.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // The application is made lazily on the first App() call, not at static initialisation.
    QApplication& app() {
        if (!app_)
            app_ = std::make_unique<QApplication>(argc_, argv_);
        return *app_;
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[12] = "units_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registration runs at static initialisation. gtest then owns the environment and calls TearDown
// after the last test, which destroys the application.
ApplicationEnvironment* const environment =
    static_cast<ApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new ApplicationEnvironment));

} // namespace

QApplication& App() {
    return environment->app();
}

RecordingWindowLayer::RecordingWindowLayer() : previous_(rt::RuntimeApp::Instance().windowSystem) {
    rt::RuntimeApp::Instance().windowSystem = this;
}

RecordingWindowLayer::~RecordingWindowLayer() {
    rt::RuntimeApp::Instance().windowSystem = previous_;
}

int RecordingWindowLayer::count(uint32_t unitId, int32_t index) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const RaisedEvent& e) {
        return e.unitId == unitId && e.index == index;
    }));
}

// Handled starts true and is cleared only for requests this layer does not serve, so the runtime
// can use its own answer for those.
intptr_t RecordingWindowLayer::Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) {
    handled = true;
    switch (request) {
    case rt::notify::kRaiseEventCompact: {
        auto* record = reinterpret_cast<rt::CompactEventRecord*>(param1);
        // Only the window, unit and event index are kept, and answering 1 reports the event as
        // raised.
        events.push_back({record->windowId, record->unitId, record->eventIndex});
        return 1;
    }
    case rt::notify::kFindUnitObject:
    case rt::notify::kUnitObject: {
        // Param1 is the window id and param2 the unit id. A pair that was never added answers 0.
        auto found = units_.find({static_cast<uint32_t>(param1), static_cast<uint32_t>(param2)});
        return found == units_.end() ? 0 : reinterpret_cast<intptr_t>(found->second);
    }
    default:
        handled = false;
        return 0;
    }
}

// Answers null when the type has no create operation. Every unit made here gets control id 100 and
// window id kWindowId.
std::unique_ptr<rt::UnitObject> CreateUnit(const rt::DataTypeDescriptor& type, std::span<const std::byte> typeData,
                                           QWidget* parent, uint32_t unitId, QRect geometry, uint32_t style) {
    auto create = rt::FindOperation<rt::op::Create>(&type, rt::op::kCreate);
    if (!create)
        return nullptr;
    rt::UnitCreateInfo info;
    info.typeData = typeData;
    info.style = style;
    info.parent = parent;
    info.controlId = 100;
    info.left = geometry.left();
    info.top = geometry.top();
    info.width = geometry.width();
    info.height = geometry.height();
    info.windowId = kWindowId;
    info.unitId = unitId;
    return std::unique_ptr<rt::UnitObject>(create(info));
}

rt::PropertyValue ReadProperty(const rt::DataTypeDescriptor& type, rt::UnitObject& unit, int32_t typeProperty) {
    return rt::FindOperation<rt::op::GetProperty>(&type, rt::op::kGetProperty)(unit, typeProperty);
}

int32_t WriteProperty(const rt::DataTypeDescriptor& type, rt::UnitObject& unit, int32_t typeProperty,
                      rt::PropertyValue value) {
    return rt::FindOperation<rt::op::PropertyChanged>(&type, rt::op::kPropertyChanged)(unit, typeProperty, value);
}

std::vector<std::byte> AllData(const rt::DataTypeDescriptor& type, const rt::UnitObject& unit) {
    return rt::FindOperation<rt::op::GetAllData>(&type, rt::op::kGetAllData)(unit);
}

// Each round pumps events for at most 10 ms, so a timeout is noticed at most about one round late.
// The deadline is checked only after ready() has answered false.
bool SpinUntil(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > deadline.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::unique_ptr<QWidget> ShownWindow() {
    // The application must exist before any widget is made.
    App();
    auto window = std::make_unique<QWidget>();
    window->resize(400, 200);
    window->show();
    window->activateWindow();
    // The wait for activation is not checked, so the window is returned even if it never became
    // active.
    SpinUntil([&] { return QApplication::activeWindow() == window.get(); });
    return window;
}

} // namespace core_unit_test
