/*
 * Implements UnitHost, a window system that installs itself into the runtime for its lifetime and
 * puts the previous one back when destroyed. Tests register live units with add(), which indexes
 * each unit by (window id, unit id) and hands out a fresh window handle. The runtime reaches the
 * host only through Notify: lookup requests answer from those two maps, and both event-raising
 * requests are unpacked into a RaisedEvent and passed to raise(). raise() records the event and
 * asks the test's answer callback for a result, unless dispatch is suspended.
 */
#include "ListViewTestHost.h"

#include "runtime/Gates.h"
#include "runtime/RuntimeApp.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace units_test {

// Reuses any QApplication that already exists; otherwise it makes exactly one. argc and argv are
// static because QApplication keeps references to them for as long as it lives.
QApplication& Application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "units_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time static destructors run.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The application has to exist before any unit can make widgets. The previous window system is
// restored by the destructor, so nested hosts must be destroyed in reverse order of creation.
UnitHost::UnitHost() {
    Application();
    previous_ = rt::RuntimeApp::Instance().windowSystem;
    rt::RuntimeApp::Instance().windowSystem = this;
}

UnitHost::~UnitHost() { rt::RuntimeApp::Instance().windowSystem = previous_; }

int32_t UnitHost::add(rt::UnitObject& unit) {
    // Adding the same ids again overwrites the lookup entry, but each call still hands out a new
    // handle. nextHandle_ starts at 0x100 and is incremented first, so the first handle is 0x101.
    units_[{unit.windowId(), unit.unitId()}] = &unit;
    handles_[++nextHandle_] = &unit;
    return nextHandle_;
}

void UnitHost::remove(const rt::UnitObject& unit) {
    units_.erase({unit.windowId(), unit.unitId()});
    // Every handle that points at the unit is dropped, because repeated add() calls can leave
    // several handles for one unit.
    std::erase_if(handles_, [&](const auto& entry) { return entry.second == &unit; });
}

std::vector<RaisedEvent> UnitHost::eventsWithIndex(int32_t index) const {
    std::vector<RaisedEvent> found;
    for (const RaisedEvent& e : events)
        if (e.index == index)
            found.push_back(e);
    return found;
}

intptr_t UnitHost::raise(RaisedEvent event, int32_t& resultPresent) {
    // While dispatch is suspended the event is neither recorded nor answered, and the result is 0.
    if (rt::RuntimeApp::Instance().eventSuspension.load() > 0)
        return 0;
    events.push_back(event);
    // With no answer callback set, every event reports that no result is present.
    std::optional<int32_t> result = answer ? answer(event) : std::nullopt;
    resultPresent = result ? 1 : 0;
    return result.value_or(0);
}

intptr_t UnitHost::Notify(int32_t request, intptr_t param1, intptr_t param2, bool& handled) {
    handled = true;
    switch (request) {
    // A find request answers 0 for a unit that is not loaded. A plain unit request for a missing
    // unit fails the test and aborts, because its caller has no way to handle a null unit.
    case rt::notify::kFindUnitObject:
    case rt::notify::kUnitObject: {
        auto it = units_.find({static_cast<uint32_t>(param1), static_cast<uint32_t>(param2)});
        if (it != units_.end())
            return reinterpret_cast<intptr_t>(it->second);
        if (request == rt::notify::kUnitObject) {
            ADD_FAILURE() << "unit lookup of a unit that is not loaded";
            std::abort();
        }
        return 0;
    }
    case rt::notify::kUnitFromHandle: {
        auto it = handles_.find(static_cast<int32_t>(param1));
        return it == handles_.end() ? 0 : reinterpret_cast<intptr_t>(it->second);
    }
    case rt::notify::kRaiseEventCompact: {
        auto& record = *reinterpret_cast<rt::CompactEventRecord*>(param1);
        RaisedEvent e{record.windowId, record.unitId, record.eventIndex, {}, {}, false};
        e.args.assign(record.arguments, record.arguments + record.argumentCount);
        // The compact record keeps a 32-bit result, so the answer is narrowed to int32.
        record.result = static_cast<int32_t>(raise(std::move(e), record.resultPresent));
        return 1;
    }
    case rt::notify::kRaiseEventTyped: {
        auto& record = *reinterpret_cast<rt::TypedEventRecord*>(param1);
        RaisedEvent e{record.windowId, record.unitId, record.eventIndex, {}, {}, true};
        for (int32_t i = 0; i < record.argumentCount; ++i) {
            const rt::TypedEventArgument& a = record.arguments[i];
            // Each typed argument must be a text passed by address and must not be zero, even when
            // the text is empty. Texts are copied here because their memory is only guaranteed
            // during this call.
            bool textByAddress = a.type == rt::kTypeText && (a.flags & rt::TypedEventArgument::kPassAddress);
            EXPECT_TRUE(textByAddress) << "argument " << i << " is not a text passed by address";
            EXPECT_NE(a.value, 0u) << "a text argument must be a block, even when empty";
            if (textByAddress && a.value)
                e.texts.emplace_back(reinterpret_cast<const char*>(static_cast<uintptr_t>(a.value)));
        }
        record.result = static_cast<uint64_t>(raise(std::move(e), record.resultPresent));
        return 1;
    }
    default:
        // Unknown requests report unhandled, so the runtime can answer them itself.
        handled = false;
        return 0;
    }
}

} // namespace units_test
