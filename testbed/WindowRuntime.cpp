/*
 * Sets up and tears down the shared runtime around a Qt window system, and builds a core library
 * record holding only the window and menu descriptors.
 */
#include "testbed/WindowRuntime.h"

#include "runtime/Gates.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/WindowUnit.h"

#include <array>

namespace testbed {

WindowRuntime::WindowRuntime() {
    rt::RuntimeApp::Instance().Reset();
    system_ = std::make_unique<rt::QtWindowSystem>();
}

WindowRuntime::~WindowRuntime() {
    auto& app = rt::RuntimeApp::Instance();
    if (app.program)
        rt::RunShutdown(0);
    system_.reset();
    app.Reset();
}

const rt::LibraryRecord& WindowAndMenuLibrary() {
    // Slots 0 and 2 hold the window and menu descriptors; the other 49 stay value-initialised, and
    // the table is built once per process.
    static const std::array<rt::DataTypeDescriptor, 51> types = [] {
        std::array<rt::DataTypeDescriptor, 51> t{};
        t[0] = rt::kWindowDescriptor;
        t[2] = rt::kMenuDescriptor;
        return t;
    }();
    static const rt::LibraryRecord record = rt::MakeLibraryRecord(rt::kLibraryInfo[0], types.data(), nullptr, nullptr);
    return record;
}

} // namespace testbed
